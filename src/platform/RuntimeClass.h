#pragma once
// Runtime-class records: each dynamic class describes itself once (name,
// object size, creation function, base class), and every library registers
// its records when it is loaded, so that objects can be re-created from a
// class name stored in a file. A library's records leave the list again when
// it is unloaded.
//
//   class CThing : public CObject { DECLARE_DYNCREATE(CThing) ... };
//   IMPLEMENT_DYNCREATE(CThing, CObject)        // in the .cpp
//
// DYNCREATE classes are made by their constructor taking (false) when they
// have one, otherwise by their default constructor.

#include <type_traits>
#include <vector>

class CObject;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)(); // null for classes that cannot be created by name
    const CRuntimeClass* m_pBaseClass;

    // A new object of this class, or null when the class cannot be created.
    CObject* CreateObject() const;
    // True when this class is base or one of its derived classes.
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered record of that exact (case-sensitive) name, or null.
    // When several loaded libraries register one name, the first loaded wins.
    static const CRuntimeClass* FromName(const char* className);
    // Every registered record, in name order.
    static std::vector<const CRuntimeClass*> All();
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
};

namespace runtime_class
{
// Adds a record to the process-wide list for as long as it lives; one is
// made by IMPLEMENT_DYNAMIC / IMPLEMENT_DYNCREATE at library load.
class Registration
{
public:
    explicit Registration(const CRuntimeClass* cls);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    const CRuntimeClass* m_cls;
};

template <class T> CObject* Create()
{
    if constexpr (std::is_constructible_v<T, bool>)
        return new T(false);
    else
        return new T();
}
} // namespace runtime_class

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                                                       \
public:                                                                                            \
    static const CRuntimeClass class##cls;                                                         \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) DECLARE_DYNAMIC(cls)

// The runtime class of cls with the base record given as a pointer (a base
// whose record is not a C++ class's member).
#define EMI_IMPLEMENT_RUNTIMECLASS_OF(cls, baseRecord, create)                                     \
    const CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), create,            \
                                           baseRecord};                                            \
    const CRuntimeClass* cls::GetRuntimeClass() const                                              \
    {                                                                                              \
        return RUNTIME_CLASS(cls);                                                                 \
    }                                                                                              \
    static const runtime_class::Registration emi_runtime_class_registration_##cls(                 \
        RUNTIME_CLASS(cls));

#define EMI_IMPLEMENT_RUNTIMECLASS(cls, base, create)                                              \
    EMI_IMPLEMENT_RUNTIMECLASS_OF(cls, RUNTIME_CLASS(base), create)

#define IMPLEMENT_DYNAMIC(cls, base) EMI_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)
#define IMPLEMENT_DYNCREATE(cls, base)                                                             \
    EMI_IMPLEMENT_RUNTIMECLASS(cls, base, &runtime_class::Create<cls>)
