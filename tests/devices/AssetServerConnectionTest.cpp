// A connection asks the installed server source for the server of the
// machine it names, given as text or as UTF-16, and holds none without a
// source.

#include "devices/AssetServerConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(AssetServerConnection, TheSourceIsAskedForTheMachineNamedInEitherForm)
{
    std::vector<std::string> asked;
    CAssetServerConnection::SetServerSource(
        [&asked](const CString& machine)
        {
            asked.push_back(machine.str());
            return std::shared_ptr<IKorbelServer>();
        });
    const std::u16string wide = u"Pr\u00fcfplatz-2";
    {
        const CAssetServerConnection local;
        const CAssetServerConnection named(CString("lab-pc"));
        const CAssetServerConnection nullName(static_cast<const unsigned short*>(nullptr));
        const CAssetServerConnection wideName(
            reinterpret_cast<const unsigned short*>(wide.c_str()));
        EXPECT_EQ(wideName.GetStatus(), AS_E_NOSERVER);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"", "lab-pc", "",
                                               "Pr\xc3\xbc"
                                               "fplatz-2"}));

    CAssetServerConnection::SetServerSource({});
    const CAssetServerConnection none;
    EXPECT_EQ(none.pGetServer(), nullptr);
    EXPECT_EQ(none.GetStatus(), AS_E_NOSERVER);
}
