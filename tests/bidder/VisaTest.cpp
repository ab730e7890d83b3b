// The bus library called directly: which resource names it takes, and its
// sessions (a write through a socket resource, a manager closing its
// sessions, the operations it does not offer).

#include "BusCommandFixture.h"

#include "visa/resource/ResourceName.h"

#include <cstring>

namespace
{
// One resource name with the result bParse must give and, when it is taken, the key its parse must
// produce.
struct NameCase
{
    const char* name;
    bool valid;
    const char* key; // a GPIB resource's entry name, or "<host>:<port>"
};

// Lower case is taken and written upper case, and a missing board number becomes 0, as in
// "gpib::0::instr". The TCPIP board number is left out of the key. Refused names include address
// 31, signed numbers, a board that is not a number or has four digits, missing or extra parts, a
// space, ports 0 and 65536, an empty host, a host with ';' or '/', a socket address that ends in
// INSTR, and an ASRL name.
const NameCase NAME_CASES[] = {
    {"GPIB0::18::INSTR", true, "GPIB0::18::INSTR"},
    {"gpib::0::instr", true, "GPIB0::0::INSTR"},
    {"GPIB12::30::INSTR", true, "GPIB12::30::INSTR"},
    {"TCPIP::127.0.0.1::5025::SOCKET", true, "127.0.0.1:5025"},
    {"tcpip1::instr-7.lab::65535::socket", true, "instr-7.lab:65535"},
    {"", false, ""},
    {"GPIB0::31::INSTR", false, ""},
    {"GPIB0::-1::INSTR", false, ""},
    {"GPIB0::+1::INSTR", false, ""},
    {"GPIBCOM3::18::INSTR", false, ""},
    {"GPIB1234::18::INSTR", false, ""},
    {"GPIB0::18", false, ""},
    {"GPIB0::18::INSTR::", false, ""},
    {"GPIB0:: 18::INSTR", false, ""},
    {"TCPIP::h::0::SOCKET", false, ""},
    {"TCPIP::h::65536::SOCKET", false, ""},
    {"TCPIP::::5025::SOCKET", false, ""},
    {"TCPIP::h;reboot::5025::SOCKET", false, ""},
    {"TCPIP::h/x::5025::SOCKET", false, ""},
    {"TCPIP::h::5025::INSTR", false, ""},
    {"ASRL1::INSTR", false, ""},
};
} // namespace

TEST(VisaResourceName, OnlyTheTwoFormsAreTaken)
{
    for (const NameCase& c : NAME_CASES)
    {
        SCOPED_TRACE(c.name);
        CVisaResourceName resource;
        // ASSERT ends the case at the first wrong result, because the key checks below need a name
        // that parsed.
        ASSERT_EQ(resource.bParse(c.name), c.valid);
        if (!c.valid)
            continue;
        // A GPIB name is checked by its key, and a socket name by "host:port" built from its
        // endpoint.
        if (resource.eGetKind() == CVisaResourceName::KIND::GPIB)
            EXPECT_EQ(resource.sGetGpibKey(), c.key);
        else
            EXPECT_EQ(resource.GetEndpoint().sHost + ":" +
                          std::to_string(resource.GetEndpoint().nPort),
                      c.key);
    }

    const struct
    {
        const char* text;
        bool valid;
    } endpoints[] = {{"127.0.0.1:5025", true}, {"localhost:1", true}, {"127.0.0.1", false},
                     {":5025", false},         {"h:5025:1", false},   {"h:x", false}};
    // An endpoint is taken only as host, a single colon and a numeric port; a host or port that is
    // missing fails.
    for (const auto& e : endpoints)
    {
        CVisaEndpoint endpoint;
        EXPECT_EQ(CVisaResourceName::bParseEndpoint(e.text, endpoint), e.valid) << e.text;
    }
}

using VisaSessions = BusCommandFixture;

TEST_F(VisaSessions, WriteThroughASocketAndCloseWithTheManager)
{
    VisaSession rm = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VISA_SUCCESS);
    ASSERT_NE(rm, 0u);
    const std::string name =
        "TCPIP0::127.0.0.1::" + std::to_string(m_instrument.nPort()) + "::SOCKET";
    VisaSession session = 0;
    ASSERT_EQ(viOpen(rm, name.c_str(), 0, 0, &session), VISA_SUCCESS);
    ASSERT_NE(session, 0u);
    // A session handle is no manager, so the open fails with VISA_ERROR_INV_OBJECT and sets its
    // output to 0.
    EXPECT_EQ(viOpen(session, name.c_str(), 0, 0, &session), VISA_ERROR_INV_OBJECT);
    EXPECT_EQ(session, 0u);
    // Three opens succeed in all, so three connections wait on the listener; the open with access
    // mode 1 is refused.
    ASSERT_EQ(viOpen(rm, name.c_str(), 0, 0, &session), VISA_SUCCESS);
    EXPECT_EQ(viOpen(rm, name.c_str(), 1, 0, &session), VISA_ERROR_INV_ACC_MODE);
    ASSERT_EQ(viOpen(rm, name.c_str(), 0, 0, &session), VISA_SUCCESS);

    const char* text = "MEAS?\n";
    std::uint32_t written = 0;
    EXPECT_EQ(viWrite(session, reinterpret_cast<const unsigned char*>(text), 6, &written),
              VISA_SUCCESS);
    EXPECT_EQ(written, 6u);
    // A write of zero bytes with no count pointer still succeeds.
    EXPECT_EQ(viWrite(session, reinterpret_cast<const unsigned char*>(text), 0, nullptr),
              VISA_SUCCESS);
    // A socket session does not offer a clear.
    EXPECT_EQ(viClear(session), VISA_ERROR_NSUP_OPER);
    EXPECT_EQ(viWrite(rm, reinterpret_cast<const unsigned char*>(text), 6, &written),
              VISA_ERROR_INV_OBJECT);

    // Closing the manager closes its sessions: each connection ends.
    EXPECT_EQ(viClose(rm), VISA_SUCCESS);
    // Take accepts in connection order: the first two sessions wrote nothing, and the third, whose
    // handle was kept, carries the one write.
    EXPECT_EQ(m_instrument.Take(), "");
    EXPECT_EQ(m_instrument.Take(), "");
    EXPECT_EQ(m_instrument.Take(), "MEAS?\n");
    // After the manager's close, the manager's handle and the handle of its session are both
    // refused.
    EXPECT_EQ(viWrite(session, reinterpret_cast<const unsigned char*>(text), 6, &written),
              VISA_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(session), VISA_ERROR_INV_OBJECT);
    EXPECT_EQ(viClear(session), VISA_ERROR_INV_OBJECT);
    EXPECT_EQ(viOpen(rm, name.c_str(), 0, 0, &session), VISA_ERROR_INV_OBJECT);
}
