#include "persist/ClassRegistry.h"

#include "persist/NamedPersist.h"

#include <gtest/gtest.h>

namespace
{
// A class no other test makes, so its member table starts empty.
class CTableFillProbe : public CNamedPersist
{
    DECLARE_DYNCREATE(CTableFillProbe)
public:
    explicit CTableFillProbe(bool basePart = false) : CNamedPersist(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        ++s_nTableFills;
        CNamedPersist::CreateProps(true);
        AddProp("Probe Value", &m_nValue);
    }

private:
    int m_nValue = 0;

public:
    static inline int s_nTableFills = 0;
};
IMPLEMENT_DYNCREATE(CTableFillProbe, CNamedPersist)
} // namespace

TEST(ClassRegistry, FillMemberTablesFillsEveryCreatableClassOnce)
{
    ASSERT_EQ(CTableFillProbe::s_nTableFills, 0);

    CClassRegistry::FillMemberTables();
    EXPECT_EQ(CTableFillProbe::s_nTableFills, 1);

    // A second call and new objects leave the filled table as it is.
    CClassRegistry::FillMemberTables();
    CTableFillProbe probe;
    EXPECT_EQ(CTableFillProbe::s_nTableFills, 1);
    EXPECT_EQ(probe.iGetNumProps(), 4); // "Name", "Type", "Read Only", "Probe Value"
}
