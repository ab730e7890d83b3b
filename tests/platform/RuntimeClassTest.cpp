/*
 * Exercises the runtime class registry. Classes declared with the dynamic macros register a record
 * under their exact name, which FromName looks up. CreateObject uses the record to build an
 * instance, and IsKindOf and IsDerivedFrom walk the chain of base records. A Registration object
 * keeps a hand-built record findable only while the object lives.
 */
#include "platform/RuntimeClass.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Declared dynamic but not dyncreate, so its record has no way to create objects and CreateObject
// returns null for it.
class CRtBase : public CObject
{
    DECLARE_DYNAMIC(CRtBase)
};

class CRtMadeWithFalse : public CRtBase
{
    DECLARE_DYNCREATE(CRtMadeWithFalse)
public:
    // This is the only constructor. The creation test expects a created object to hold false,
    // which shows that the factory called it with false rather than relying on the field's default
    // of true.
    explicit CRtMadeWithFalse(bool basePart) : m_bBasePart(basePart) {}
    bool m_bBasePart = true;
};

class CRtPlain : public CObject
{
    DECLARE_DYNCREATE(CRtPlain)
};
} // namespace

IMPLEMENT_DYNAMIC(CRtBase, CObject)
IMPLEMENT_DYNCREATE(CRtMadeWithFalse, CRtBase)
IMPLEMENT_DYNCREATE(CRtPlain, CObject)

TEST(RuntimeClassTest, RecordsAreFoundByExactName)
{
    EXPECT_EQ(CRuntimeClass::FromName("CRtMadeWithFalse"), RUNTIME_CLASS(CRtMadeWithFalse));
    // Lookup is case-sensitive, and empty or null names give null instead of failing.
    EXPECT_EQ(CRuntimeClass::FromName("crtmadewithfalse"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(""), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
    EXPECT_STREQ(RUNTIME_CLASS(CRtPlain)->m_lpszClassName, "CRtPlain");
    EXPECT_EQ(RUNTIME_CLASS(CRtPlain)->m_nObjectSize, static_cast<int>(sizeof(CRtPlain)));
}

TEST(RuntimeClassTest, CreationUsesTheFalseConstructorWhenThereIsOne)
{
    std::unique_ptr<CObject> made(CRuntimeClass::FromName("CRtMadeWithFalse")->CreateObject());
    ASSERT_NE(made, nullptr);
    auto* obj = dynamic_cast<CRtMadeWithFalse*>(made.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->m_bBasePart);
    std::unique_ptr<CObject> plain(RUNTIME_CLASS(CRtPlain)->CreateObject());
    EXPECT_NE(dynamic_cast<CRtPlain*>(plain.get()), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CRtBase)->CreateObject(), nullptr);
}

TEST(RuntimeClassTest, DerivationFollowsTheBaseChain)
{
    CRtMadeWithFalse obj(false);
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CRtBase)));
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(obj.IsKindOf(RUNTIME_CLASS(CRtPlain)));
    EXPECT_FALSE(RUNTIME_CLASS(CRtBase)->IsDerivedFrom(RUNTIME_CLASS(CRtMadeWithFalse)));
}

TEST(RuntimeClassTest, ARegistrationLastsAsLongAsItsObject)
{
    // Static storage keeps the record alive after the Registration's scope ends, so the last
    // lookup checks that it was unregistered.
    static const CRuntimeClass temp = {"CRtTemporary", 1, nullptr, RUNTIME_CLASS(CObject)};
    {
        runtime_class::Registration reg(&temp);
        EXPECT_EQ(CRuntimeClass::FromName("CRtTemporary"), &temp);
    }
    EXPECT_EQ(CRuntimeClass::FromName("CRtTemporary"), nullptr);
}
