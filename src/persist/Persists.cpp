/*
 * Stores objects as one row per object in a table named after their class, with column 0 "OID" and
 * then one column per stored member with a column, in the order AddProp registered them. The
 * per-class member table (type, offset from the object, size, flags) drives typed member access,
 * flag walks over owned object members, table creation, save and restore. A save writes each
 * object once per pass, through a locked recordset or, when it releases and holds no lock, through
 * CObjectRow. It then saves the object members it collected while writing the row. A restore reads
 * a row by a locked recordset or through the database's row reader, sets members by column
 * position, makes owned pointer targets from their class id, and restores them afterwards.
 * Failures end in the database's error list through MethodExit or AddError rather than in
 * exceptions to the caller.
 */
#include "persist/Persists.h"

#include "persist/ClassRegistry.h"
#include "persist/ClearedOIDs.h"
#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/Engine.h"
#include "persist/Exception.h"
#include "persist/ObjectNotes.h"
#include "persist/ObjectRow.h"
#include "persist/ObjectRowReader.h"
#include "persist/Recordset.h"
#include "persist/RowLock.h"
#include "persist/TableDef.h"
#include "platform/ResourceStrings.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

IMPLEMENT_DYNCREATE(CPersists, CObject)

namespace
{
// The numbered text; its number when no text is loaded, so that a failure
// is never recorded as an empty text.
using resource_strings::Text;

// Puts the class name in place of "%1" in the numbered text.
CString TextWithClass(unsigned id, const CString& className)
{
    CString s = Text(id);
    s.Replace("%1", className);
    return s;
}

// Attempts of Save's positioning and re-locking on a lock conflict (at once).
constexpr int SAVE_LOCK_ATTEMPTS = 6;
// Attempts of a locking Restore, with a pause after each conflict.
constexpr int RESTORE_LOCK_ATTEMPTS = 5;
constexpr auto RESTORE_LOCK_PAUSE = std::chrono::milliseconds(10);

// CreateTable makes "OID" the first field, so column 0 of this recordset is the identifier, as
// ReadMembers expects.
CString RowQuery(const CString& className)
{
    return "SELECT * FROM " + CDB::sQuoteName(className) + " WHERE \"OID\" = ?";
}

// The two array kinds have no column; every other type takes one, which shifts the positions of
// the members after it.
bool HasColumn(std::uint16_t type)
{
    return type != PROP_OBJARRAY && type != PROP_OBJPTRARRAY;
}

// An owned object member: embedded, or a pointer not marked as not owned.
bool IsOwnedObjectMember(const CClassProp& p)
{
    return p.m_wType == PROP_EMBEDDED ||
           (p.m_wType == PROP_POINTER && (p.m_dwFlags & PROP_FLAG_NOT_OWNED) == 0);
}

// Reinterprets a member's address; T must match the type the member was registered with.
template <class T> T& At(void* p)
{
    return *static_cast<T*>(p);
}

// PROP_FLAG_WIDE marks a member declared long or unsigned long; its value is narrowed to the 32
// bits a dbLong column holds.
std::int32_t ReadLong(const void* p, std::uint32_t flags)
{
    if (flags & PROP_FLAG_WIDE)
    {
        long v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<std::int32_t>(v);
    }
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A wide unsigned member goes through std::uint32_t, so a stored -1 becomes 4294967295 rather than
// being sign-extended into a wider unsigned long.
void WriteLong(void* p, std::uint32_t flags, std::int32_t value, bool isUnsigned)
{
    if (flags & PROP_FLAG_WIDE)
    {
        if (isUnsigned)
            At<unsigned long>(p) = static_cast<std::uint32_t>(value);
        else
            At<long>(p) = value;
        return;
    }
    // int and unsigned int members take the 4 bytes as they are.
    std::memcpy(p, &value, sizeof value);
}
} // namespace

// ---------------------------------------------------------------------------
// Construction and the stored-member table

CPersists::CPersists(bool) {}

// Copies none of the base's state: a copy starts as a new object, and assignment leaves the
// target's identifier, flags and notes as they were.
CPersists::CPersists(const CPersists&) : CObject() {}

CPersists::~CPersists()
{
    // Notes are told only when this object ever had any.
    if (m_nNotes != 0)
        CObjectNotes::ObjectGone(this);
}

CPersists& CPersists::operator=(const CPersists&)
{
    return *this;
}

CString CPersists::GetClassNameA() const
{
    // The runtime class name names the class table and keys the class registry.
    return GetRuntimeClass()->m_lpszClassName;
}

CString CPersists::sGetObjectName() const
{
    return GetClassNameA();
}

void CPersists::InitPersistence()
{
    m_pProps = CClassRegistry::pGetInstance()->pGetClassProps(GetClassNameA());
}

void CPersists::CreateProps(bool) {}

CClassPropTable* CPersists::pAttachTable() const
{
    // Looks the table up in the registry on each call and keeps it in m_pProps.
    m_pProps = CClassRegistry::pGetInstance()->pGetClassProps(GetClassNameA());
    return m_pProps;
}

void CPersists::ThrowNoMember()
{
    throw std::out_of_range("stored member index");
}

int CPersists::iGetNumProps() const
{
    return static_cast<int>(pTable()->size());
}

const char* CPersists::sGetPropName(int i) const
{
    return Prop(i).m_sName.c_str();
}

WORD CPersists::iGetPropType(int i) const
{
    return Prop(i).m_wType;
}

long CPersists::lGetPropFlags(int i) const
{
    return static_cast<long>(Prop(i).m_dwFlags);
}

void* CPersists::pGetPropPtr(int i) const
{
    // The member's address is this object plus the registered offset; const_cast lets const
    // methods hand out a writable pointer.
    return const_cast<char*>(reinterpret_cast<const char*>(this)) + Prop(i).m_lOffset;
}

// Gives -1 for an array. Otherwise it gives 1, for "OID" at column 0, plus the number of earlier
// members with a column. Example: [long, objarray, CString] gives 1, -1, 2.
int CPersists::iGetColumn(int i) const
{
    if (!HasColumn(Prop(i).m_wType))
        return -1;
    int column = 1;
    for (int k = 0; k < i; ++k)
        if (HasColumn(Prop(k).m_wType))
            ++column;
    return column;
}

void CPersists::AppendProp(const char* name, std::uint16_t type, const void* member, long size,
                           std::uint32_t flags)
{
    // Called before m_pProps is used below.
    pTable();
    // The offset is taken from this object, so the member must lie inside it for pGetPropPtr to
    // find it again.
    const auto offset = static_cast<std::int32_t>(reinterpret_cast<const char*>(member) -
                                                  reinterpret_cast<const char*>(this));
    m_pProps->push_back(CClassProp(name, type, offset, static_cast<std::int32_t>(size), flags));
}

void CPersists::AddProp(const char* name, void** member)
{
    // Size 0: the block's memory comes from bMemMgr, not from the member.
    AppendProp(name, PROP_BINARY, member, 0);
}
void CPersists::AddProp(const char* name, void* member, long size)
{
    // A positive size: a block of that many bytes kept in place in the object.
    AppendProp(name, PROP_BINARY, member, size);
}
void CPersists::AddProp(const char* name, CPersists** member, long count)
{
    // For the arrays, the count is kept in the size field.
    AppendProp(name, PROP_OBJPTRARRAY, member, count);
}
void CPersists::AddProp(const char* name, CPersists* member, long count)
{
    AppendProp(name, PROP_OBJARRAY, member, count);
}
void CPersists::AddProp(const char* name, CPersists** member, bool notOwned)
{
    // A not-owned pointer is never restored into a new object, never followed by the flag walks,
    // and never deletes its old target on save.
    AppendProp(name, PROP_POINTER, member, notOwned ? 1 : 0, notOwned ? PROP_FLAG_NOT_OWNED : 0);
}
void CPersists::AddProp(const char* name, CPersists* member)
{
    AppendProp(name, PROP_EMBEDDED, member, 0);
}
void CPersists::AddProp(const char* name, const CRuntimeClass** member,
                        const CRuntimeClass* expectedBase)
{
    // The expected base is checked when a stored class name is restored.
    AppendProp(name, PROP_RUNTIMECLASS, member, 0);
    m_pProps->back().m_pExpectedBase = expectedBase;
}
void CPersists::AddProp(const char* name, COleDateTime* member)
{
    AppendProp(name, PROP_DATE, member, 0);
}
void CPersists::AddProp(const char* name, unsigned short** member)
{
    AppendProp(name, PROP_WSTR, member, 0);
}
void CPersists::AddProp(const char* name, CString* member)
{
    AppendProp(name, PROP_CSTRING, member, 0);
}
void CPersists::AddProp(const char* name, double* member)
{
    AppendProp(name, PROP_DOUBLE, member, 0);
}
void CPersists::AddProp(const char* name, float* member)
{
    AppendProp(name, PROP_FLOAT, member, 0);
}
void CPersists::AddProp(const char* name, unsigned long* member)
{
    // long and unsigned long members are marked wide; int and unsigned int share the same types
    // without the mark.
    AppendProp(name, PROP_DWORD, member, 0, PROP_FLAG_WIDE);
}
void CPersists::AddProp(const char* name, unsigned short* member)
{
    AppendProp(name, PROP_WORD, member, 0);
}
void CPersists::AddProp(const char* name, unsigned int* member)
{
    AppendProp(name, PROP_DWORD, member, 0);
}
void CPersists::AddProp(const char* name, long* member)
{
    AppendProp(name, PROP_LONG, member, 0, PROP_FLAG_WIDE);
}
void CPersists::AddProp(const char* name, int* member)
{
    AppendProp(name, PROP_LONG, member, 0);
}
void CPersists::AddProp(const char* name, short* member)
{
    AppendProp(name, PROP_SHORT, member, 0);
}
void CPersists::AddProp(const char* name, char* member)
{
    // char and unsigned char are both PROP_BYTE and are read back as unsigned char.
    AppendProp(name, PROP_BYTE, member, 0);
}
void CPersists::AddProp(const char* name, unsigned char* member)
{
    AppendProp(name, PROP_BYTE, member, 0);
}
void CPersists::AddProp(const char* name, bool* member)
{
    AppendProp(name, PROP_BOOL, member, 0);
}

bool CPersists::bMemMgr(CString, void**, long*)
{
    // With this, a binary member of size 0 writes an empty block, and any stored block for it is
    // refused on restore.
    return false;
}

// ---------------------------------------------------------------------------
// Flags

void CPersists::SetTempTag(bool tag)
{
    if (tag)
        m_dwFlags |= FLAG_TEMP_TAG;
    else
        m_dwFlags &= ~std::uint32_t(FLAG_TEMP_TAG);
}

// The recursive flag operations follow owned object members only: a target
// that is not owned (a back pointer) belongs to another object, and
// following it would go round a cycle for ever.

void CPersists::SetReadOnly(bool readOnly, bool recurse)
{
    if (readOnly)
        m_dwFlags |= FLAG_READ_ONLY;
    else
        m_dwFlags &= ~std::uint32_t(FLAG_READ_ONLY);
    if (!recurse)
        return;
    for (int i = 0; i < iGetNumProps(); ++i)
        if (IsOwnedObjectMember(Prop(i)))
            if (CPersists* child = pGetChild(i))
                child->SetReadOnly(readOnly, true);
}

// The own flag decides first; only when it is clear and deep is asked are the owned members
// walked. Example: a clean parent with a dirty embedded child gives true for deep and false
// otherwise.
bool CPersists::IsDirty(bool deep) const
{
    if ((m_dwFlags & FLAG_DIRTY) || !deep)
        return (m_dwFlags & FLAG_DIRTY) != 0;
    for (int i = 0; i < iGetNumProps(); ++i)
        if (IsOwnedObjectMember(Prop(i)))
            if (CPersists* child = pGetChild(i); child && child->IsDirty(true))
                return true;
    return false;
}

void CPersists::SetDirty(bool dirty, bool recurse)
{
    if (dirty)
        m_dwFlags |= FLAG_DIRTY;
    else
        m_dwFlags &= ~std::uint32_t(FLAG_DIRTY);
    if (!recurse)
        return;
    for (int i = 0; i < iGetNumProps(); ++i)
        if (IsOwnedObjectMember(Prop(i)))
            if (CPersists* child = pGetChild(i))
                child->SetDirty(dirty, true);
}

void CPersists::SetInMemory(bool inMemory)
{
    // Marking in memory touches this object only, but clearing it clears the whole owned subtree,
    // so a later restore reads every owned descendant again.
    if (inMemory)
    {
        m_dwFlags |= FLAG_IN_MEMORY;
        return;
    }
    m_dwFlags &= ~std::uint32_t(FLAG_IN_MEMORY);
    for (int i = 0; i < iGetNumProps(); ++i)
        if (IsOwnedObjectMember(Prop(i)))
            if (CPersists* child = pGetChild(i))
                child->SetInMemory(false);
}

void CPersists::RestoreNotInMemory(CDB* db)
{
    // An object that is not in memory and has an identifier is restored unlocked and deep;
    // Restore's own walk then takes care of its children.
    if (!db)
        return;
    if (!bInMemory())
    {
        if (!m_oid.IsEmpty())
            Restore(db, false, false);
        return;
    }
    for (int i = 0; i < iGetNumProps(); ++i)
        if (IsOwnedObjectMember(Prop(i)))
            if (CPersists* child = pGetChild(i))
                child->RestoreNotInMemory(db);
}

void CPersists::ClearOIDs()
{
    // The old identifier and dirty state are noted before they are cleared. The object is marked
    // dirty so the next save writes it as a new row under a new identifier.
    CClearedOIDs::Note(this, m_oid, IsDirty(false));
    m_oid = COID();
    SetDirty(true, false);
    char* const self = reinterpret_cast<char*>(this);
    for (const CClassProp& p : *pTable())
        if (IsOwnedObjectMember(p))
            if (CPersists* child = pChildAt(p, self + p.m_lOffset))
                child->ClearOIDs();
}

// ---------------------------------------------------------------------------
// Typed member access

void CPersists::SetPropA(int i, bool v)
{
    // The typed setters and getters write through the member's address without checking the
    // registered type.
    At<bool>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, unsigned char v)
{
    At<unsigned char>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, char v)
{
    At<char>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, short v)
{
    At<short>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, unsigned short v)
{
    At<unsigned short>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, unsigned long v)
{
    At<unsigned long>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, int v)
{
    At<int>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, unsigned int v)
{
    At<unsigned int>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, long v)
{
    At<long>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, float v)
{
    At<float>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, double v)
{
    At<double>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, const COleDateTime& v)
{
    At<COleDateTime>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, unsigned short* v)
{
    At<unsigned short*>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, const CString& v)
{
    At<CString>(pGetPropPtr(i)) = v;
}
void CPersists::SetPropA(int i, CPersists& other)
{
    // Does nothing when the member reaches no object.
    if (CPersists* child = pGetChild(i))
        *child = other;
}

void CPersists::GetPropA(int i, bool* v) const
{
    *v = At<bool>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, unsigned char* v) const
{
    *v = At<unsigned char>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, char* v) const
{
    *v = At<char>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, short* v) const
{
    *v = At<short>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, unsigned short* v) const
{
    *v = At<unsigned short>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, unsigned long* v) const
{
    *v = At<unsigned long>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, int* v) const
{
    *v = At<int>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, unsigned int* v) const
{
    *v = At<unsigned int>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, long* v) const
{
    *v = At<long>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, float* v) const
{
    *v = At<float>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, double* v) const
{
    *v = At<double>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, COleDateTime* v) const
{
    *v = At<COleDateTime>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, unsigned short** v) const
{
    *v = At<unsigned short*>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, CString* v) const
{
    *v = At<CString>(pGetPropPtr(i));
}
void CPersists::GetPropA(int i, CPersists* other) const
{
    if (CPersists* child = pGetChild(i))
        *other = *child;
}

void CPersists::GetPropA(int i, COleVariant* value)
{
    // Converts through the same mapping that a save writes into the row.
    GetMember(Prop(i), pGetPropPtr(i), *value);
}

// Maps each member to the variant kind its column holds. 2-byte members become short, so a WORD
// 65535 reads as -1. 4-byte members become int, and an object member becomes a currency holding
// the child's identifier, 0 without a child. A wide-character text becomes UTF-8 text, a runtime
// class its name, and a block a copy of its bytes. Arrays are cleared.
void CPersists::GetMember(const CClassProp& p, void* m, COleVariant& stored)
{
    COleVariant* value = &stored;
    switch (p.m_wType)
    {
    case PROP_SHORT:
    case PROP_WORD:
        *value = COleVariant(At<short>(m));
        break;
    case PROP_LONG:
    case PROP_DWORD:
        *value = COleVariant(static_cast<int>(ReadLong(m, p.m_dwFlags)));
        break;
    case PROP_FLOAT:
        *value = COleVariant(At<float>(m));
        break;
    case PROP_DOUBLE:
        *value = COleVariant(At<double>(m));
        break;
    case PROP_DATE:
        *value = COleVariant(At<COleDateTime>(m));
        break;
    case PROP_WSTR:
    {
        const unsigned short* w = At<unsigned short*>(m);
        *value = COleVariant(w ? utf8::FromUtf16(w) : CString());
        break;
    }
    case PROP_BOOL:
        *value = COleVariant(At<bool>(m));
        break;
    case PROP_BYTE:
        *value = COleVariant(At<unsigned char>(m));
        break;
    case PROP_EMBEDDED:
    case PROP_POINTER:
    {
        const CPersists* child = pChildAt(p, m);
        *value = COleVariant::Currency(child ? child->m_oid.GetValue() : 0);
        break;
    }
    case PROP_CSTRING:
        *value = COleVariant(At<CString>(m));
        break;
    case PROP_RUNTIMECLASS:
    {
        const CRuntimeClass* cls = At<const CRuntimeClass*>(m);
        *value = COleVariant(cls ? CString(cls->m_lpszClassName) : CString());
        break;
    }
    case PROP_BINARY:
    {
        std::vector<unsigned char> bytes;
        const void* data = nullptr;
        std::size_t size = 0;
        if (bBlockOf(p, m, data, size))
        {
            const auto* b = static_cast<const unsigned char*>(data);
            bytes.assign(b, b + size);
        }
        *value = COleVariant(std::move(bytes));
        break;
    }
    default:
        value->Clear();
        break;
    }
}

// A member with a positive size is its own block. Otherwise bMemMgr is asked with length -1, and
// the block counts only when it gives a buffer and a positive length.
bool CPersists::bBlockOf(const CClassProp& p, void* m, const void*& data, std::size_t& size)
{
    if (p.m_lSize > 0)
    {
        data = m;
        size = static_cast<std::size_t>(p.m_lSize);
        return true;
    }
    void* buffer = nullptr;
    long length = -1;
    if (!bMemMgr(p.m_sName, &buffer, &length) || !buffer || length <= 0)
        return false;
    data = buffer;
    size = static_cast<std::size_t>(length);
    return true;
}

bool CPersists::SetPropA(int i, const COleVariant* value)
{
    const CClassProp& p = Prop(i);
    return bSetMember(p, pGetPropPtr(i), *value);
}

// Returns false only for a refused block; every other kind is written or left as it is, and the
// caller records the refusal.
bool CPersists::bSetMember(const CClassProp& p, void* m, const COleVariant& stored)
{
    const COleVariant* value = &stored;
    switch (p.m_wType)
    {
    case PROP_SHORT:
    case PROP_WORD:
        // WORD members are written as short, so a stored -1 becomes 65535 in an unsigned short.
        At<short>(m) = value->iVal();
        return true;
    case PROP_LONG:
        WriteLong(m, p.m_dwFlags, value->lVal(), false);
        return true;
    case PROP_DWORD:
        WriteLong(m, p.m_dwFlags, value->lVal(), true);
        return true;
    case PROP_FLOAT:
        At<float>(m) = value->fltVal();
        return true;
    case PROP_DOUBLE:
        At<double>(m) = value->dblVal();
        return true;
    case PROP_DATE:
    {
        COleDateTime& d = At<COleDateTime>(m);
        d = COleDateTime(value->date());
        return true;
    }
    case PROP_BOOL:
        At<bool>(m) = value->boolVal() != 0;
        return true;
    case PROP_BYTE:
        At<unsigned char>(m) = value->bVal();
        return true;
    case PROP_EMBEDDED:
        // Only the embedded object's identifier is set here; its own members are read when
        // ReadMembers lists it for a restore.
        static_cast<CPersists*>(m)->m_oid.SetOID(value);
        return true;
    case PROP_CSTRING:
        At<CString>(m) = value->strVal();
        return true;
    case PROP_RUNTIMECLASS:
    {
        const CString& name = value->strVal();
        // An empty name leaves the member as it was.
        if (name.IsEmpty())
            return true;
        // A class named by a file is taken only when it is a loaded class
        // of the kind the member expects.
        const CRuntimeClass* cls = CClassRegistry::GetRuntimeClass(name);
        if (cls && p.m_pExpectedBase && !cls->IsDerivedFrom(p.m_pExpectedBase))
            cls = nullptr;
        At<const CRuntimeClass*>(m) = cls;
        return true;
    }
    case PROP_BINARY:
    {
        const std::vector<unsigned char>& bytes = value->arrayVal();
        if (p.m_lSize > 0)
        {
            // Never past the member: a block whose stored length differs
            // from the member's size is refused and the member kept.
            if (bytes.size() != static_cast<size_t>(p.m_lSize))
                return false;
            std::memcpy(m, bytes.data(), bytes.size());
            return true;
        }
        // A managed block is asked for with the stored length and must come back with that same
        // length. Example: 100 stored bytes with 80 given back is refused, and nothing is copied.
        // An empty block may have a null buffer.
        if (bytes.size() > static_cast<size_t>(MAX_MANAGED_BLOCK))
            return false;
        void* buffer = nullptr;
        long length = static_cast<long>(bytes.size());
        if (!bMemMgr(p.m_sName, &buffer, &length))
            return false;
        if (length != static_cast<long>(bytes.size()) || (!buffer && length > 0))
            return false;
        if (length > 0)
            std::memcpy(buffer, bytes.data(), bytes.size());
        return true;
    }
    default:
        // Wide-text pointers (8) have no owner for restored memory, and
        // arrays (4096, 4122) have no column: the member stays.
        return true;
    }
}

// ---------------------------------------------------------------------------
// Passes, identifiers, locks

bool CPersists::bGiveOID(CDB* db, CPersists* obj)
{
    // Called inside an operation: a failure is in the error list and gives
    // no identifier.
    if (obj->m_oid.IsEmpty())
    {
        // NoteNewOID is what lets bNewInPass tell a save that this object has no row yet.
        obj->m_oid = db->GetNewOID(obj->wGetClassID());
        db->pGetPassRegistry()->NoteNewOID(obj->m_oid.GetValue());
    }
    return !obj->m_oid.IsEmpty();
}

bool CPersists::IsLocked(CDB* db)
{
    // Locked means this database holds a registered recordset for the identifier.
    return db && db->FindRecordset(m_oid) != nullptr;
}

void CPersists::ReleaseLock(CDB* db)
{
    if (db)
        db->DeleteRecordset(m_oid);
}

// Locks by holding the row open in edit mode and registering the recordset under the identifier; a
// row held already returns true at once. A missing row gives false.
bool CPersists::bLock(CDB* db)
{
    if (!db || m_oid.IsEmpty())
        return false;
    if (db->FindRecordset(m_oid))
        return true;
    CDBMethodGuard guard(db, "Lock", CDBMethodGuard::READ);
    auto rs = std::make_unique<CRecordset>(db);
    try
    {
        rs->Open(CRecordset::dbOpenDynaset, RowQuery(GetClassNameA()),
                 {COleVariant::Currency(m_oid.GetValue())});
        if (rs->IsEOF())
        {
            db->MethodExit(sGetObjectName() + "-Lock");
            return false;
        }
        rs->SetLockingMode(true);
        // Lock conflicts are retried at once, up to SAVE_LOCK_ATTEMPTS edits in all; any other
        // failure leaves at the first.
        for (int attempt = 1;; ++attempt)
        {
            try
            {
                rs->Edit();
                break;
            }
            catch (const CDaoException& e)
            {
                if (!CDB::bCheckLockingError(e) || attempt >= SAVE_LOCK_ATTEMPTS)
                    throw;
            }
        }
    }
    catch (const CDaoException& e)
    {
        db->MethodExit(sGetObjectName() + "-Lock", &e);
        return false;
    }
    // The registration takes over the recordset; on every failing path above, the unique_ptr frees
    // it.
    db->RegisterRecordset(m_oid, rs.release());
    db->MethodExit();
    return true;
}

// ---------------------------------------------------------------------------
// Class table

void CPersists::CreateTable(CDB* db)
{
    // Builds the table in three steps, each adding its failure to the error list and rethrowing,
    // which callers rely on. The steps are the fields, then a unique primary index on "OID" (the
    // row reader reads ahead only with one), then the class's row in "_CLASSIDs".
    const CString className = GetClassNameA();
    CTableDef def(db);
    try
    {
        def.Create(className);
        def.CreateField("OID", dbCurrency, 8);
        // Fields are made in member order, so the positions match iGetColumn, WriteMembers and
        // ReadMembers.
        for (int i = 0; i < iGetNumProps(); ++i)
        {
            const CClassProp& p = Prop(i);
            const CString name = p.m_sName;
            switch (p.m_wType)
            {
            case PROP_SHORT:
            case PROP_WORD:
                def.CreateField(name, dbInteger, 2);
                break;
            case PROP_LONG:
            case PROP_DWORD:
                def.CreateField(name, dbLong, 4);
                break;
            case PROP_FLOAT:
                def.CreateField(name, dbSingle, 4);
                break;
            case PROP_DOUBLE:
                def.CreateField(name, dbDouble, 8);
                break;
            case PROP_DATE:
                def.CreateField(name, dbDate, 8);
                break;
            case PROP_BOOL:
                def.CreateField(name, dbBoolean, 1);
                break;
            case PROP_BYTE:
                def.CreateField(name, dbByte, 1);
                break;
            case PROP_EMBEDDED:
            case PROP_POINTER:
                // An object member's column holds the child's identifier as currency, under the
                // member's name plus " OID".
                def.CreateField(name + " OID", dbCurrency, 8);
                break;
            case PROP_WSTR:
            case PROP_CSTRING:
            case PROP_RUNTIMECLASS:
            {
                CDaoFieldInfo info;
                info.m_strName = name;
                info.m_nType = dbMemo;
                info.m_lSize = 0;
                // Zero length allowed, so an empty text can be stored.
                info.m_bAllowZeroLength = true;
                def.CreateField(info);
                break;
            }
            case PROP_BINARY:
                def.CreateField(name, dbLongBinary, 0);
                break;
            default:
                break; // arrays: no column
            }
        }
    }
    catch (const CException& e)
    {
        db->AddError(Text(6009) + " " + className, &e);
        throw;
    }
    try
    {
        CDaoIndexInfo index;
        index.m_strName = "Main OID Index";
        index.m_fields.push_back(CDaoIndexFieldInfo{"OID", false});
        index.m_bPrimary = true;
        index.m_bUnique = true;
        index.m_bIgnoreNulls = false;
        def.CreateIndex(index);
        def.Append();
    }
    catch (const CException& e)
    {
        def.Close();
        db->AddError(TextWithClass(6010, className), &e);
        throw;
    }
    def.Close();
    try
    {
        CRecordset rs(db);
        rs.Open(CRecordset::dbOpenTable, "_CLASSIDs");
        rs.AddNew();
        // The "_CLASSIDs" row holds the class id, the class name and the class version.
        rs.SetFieldValue(0, COleVariant(static_cast<short>(wGetClassID())));
        rs.SetFieldValue(1, COleVariant(className));
        rs.SetFieldValue(2, COleVariant(static_cast<short>(wGetClassVer())));
        rs.Update();
        rs.Close();
    }
    catch (const CException& e)
    {
        db->AddError(Text(6011) + " " + className, &e);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Save

void CPersists::Save(CDB* db, bool release, bool force)
{
    // Without a database, nothing is saved.
    if (!db)
        return;
    SaveInPass(db, release, force);
}

// Each path ends in one MethodExit, made either here or in bInsertRow, bUpdateRow or SaveChildren.
void CPersists::SaveInPass(CDB* db, bool release, bool force)
{
    CDBMethodGuard guard(db, "Save");
    CClassRegistry* reg = db->pGetPassRegistry();

    if (!m_oid.IsEmpty())
    {
        // An object reached twice in one pass (shared or in a cycle) is written once. An object
        // without an identifier is registered in WriteMembers once it gets one.
        if (!reg->bRegisterNew(m_oid.GetValue(), this))
        {
            db->MethodExit(); // saved in this pass already
            return;
        }
    }

    // An object not in memory writes no row, nor does a clean one unless forced. Every member's
    // child is still saved, so dirty descendants are written. A first failure ends the walk.
    if (!bInMemory() || (!(m_dwFlags & FLAG_DIRTY) && !force))
    {
        // The walk stops at the first failure: nothing more of the save
        // can be kept.
        for (int i = 0; i < iGetNumProps() && !db->bOperationFailed(); ++i)
            if (CPersists* child = pGetChild(i))
                child->Save(db, release, force);
        db->MethodExit();
        return;
    }

    // The row: a recordset this database holds locked, or a new one.
    CRecordset* rs = m_oid.IsEmpty() ? nullptr : db->FindRecordset(m_oid);
    const bool held = rs != nullptr;
    // An object without identifier, or with one handed out in this pass, has
    // no row yet: its row is added without looking for one, and when it is
    // not to stay locked, without a recordset.
    const bool fresh = !held && (m_oid.IsEmpty() || reg->bNewInPass(m_oid.GetValue()));
    if (!held && release)
    {
        // Not to stay locked: the row is added, or written over in place,
        // without a recordset and without reading its values first.
        std::vector<CPersists*> children;
        // On failure the helpers have already called MethodExit.
        if (!(fresh ? bInsertRow(db, children) : bUpdateRow(db, children)))
            return;
        SaveChildren(db, release, force, children);
        return;
    }
    std::unique_ptr<CRecordset> own;
    if (!held)
    {
        own = std::make_unique<CRecordset>(db);
        rs = own.get();
        const CString sql = RowQuery(GetClassNameA());
        const DBParams key{COleVariant::Currency(m_oid.GetValue())};
        // A fresh row is only added, so the recordset is opened for appending.
        const int options = fresh ? CRecordset::dbAppendOnly : 0;
        try
        {
            rs->Open(CRecordset::dbOpenDynaset, sql, key, options);
        }
        catch (const CDaoException&)
        {
            // As when the class table does not exist yet.
            try
            {
                // Any failure to open is taken as a missing class table; the table is made, and
                // the open is tried once more.
                CreateTable(db);
            }
            catch (const CException&)
            {
                // CreateTable recorded its failure.
                db->MethodExit();
                return;
            }
            try
            {
                rs->Open(CRecordset::dbOpenDynaset, sql, key, options);
            }
            catch (const CDaoException& e)
            {
                db->MethodExit(sGetObjectName() + "-Save", &e);
                return;
            }
        }
        catch (const CException& e)
        {
            db->MethodExit(sGetObjectName() + "-Save", &e);
            return;
        }
    }

    // Position: a new row, or the row locked for editing. A held row is
    // edited anew as well: its edit buffer may still hold what a failed (and
    // rolled back) save wrote, and the replaced owned objects are found by
    // the values the row holds now.
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            if (rs->IsBOF() && rs->IsEOF())
                rs->AddNew();
            else
            {
                rs->MoveLast();
                rs->SetLockingMode(true);
                rs->Edit();
            }
            break;
        }
        catch (const CDaoException& e)
        {
            // Conflicts are retried at once; the last one, or any other failure, ends the save.
            if (CDB::bCheckLockingError(e) && attempt < SAVE_LOCK_ATTEMPTS)
                continue;
            db->MethodExit(sGetObjectName() + "-Save", &e);
            return;
        }
    }

    std::vector<CPersists*> children;
    try
    {
        SaveToCurrRecord(db, rs, children);
        // The row is written before the children are saved; each child already has its identifier
        // in it.
        rs->Update();
    }
    catch (const CDaoException& e)
    {
        db->MethodExit(sGetObjectName() + "-Save", &e);
        return;
    }

    // A row that was held before this save stays held: a releasing save
    // does not drop the lock a locking restore or save took (the open
    // test keeps its root locked).
    if (release && !held)
        own.reset();
    else
    {
        for (int attempt = 1;; ++attempt)
        {
            try
            {
                rs->SetLockingMode(true);
                rs->Edit();
                break;
            }
            catch (const CDaoException& e)
            {
                if (CDB::bCheckLockingError(e) && attempt < SAVE_LOCK_ATTEMPTS)
                    continue;
                if (held)
                    db->DeleteRecordset(m_oid);
                db->MethodExit(sGetObjectName() + "-Lock", &e);
                return;
            }
        }
        if (!held)
            db->RegisterRecordset(m_oid, own.release());
    }

    SaveChildren(db, release, force, children);
}

// The children are the object members, in column order, that WriteMembers collected. Each got its
// identifier before the parent's row was written, so the parent stores identifiers its children
// keep.
void CPersists::SaveChildren(CDB* db, bool release, bool force,
                             const std::vector<CPersists*>& children)
{
    // A child that fails fails the whole save: its failure is in the error
    // list (or passes as an exception), so the outermost operation rolls
    // back and reports it, and this object stays dirty. The walk stops
    // there: nothing more of the save can be kept.
    for (CPersists* child : children)
    {
        if (db->bOperationFailed())
        {
            db->MethodExit();
            return;
        }
        child->Save(db, release, force);
    }
    if (db->bOperationFailed())
    {
        db->MethodExit();
        return;
    }
    // Only this object is marked clean; each child is cleaned by its own save.
    SetDirty(false, false);
    db->pGetPassRegistry()->NoteCleaned(this);
    db->MethodExit();
}

namespace
{
// The row SaveToCurrRecord writes: the current row of a recordset in edit or
// add mode.
struct RecordsetRow
{
    // WriteMembers works on this or on CObjectRow. Old reads the edited row's current values, so
    // replaced owned objects are found. SetBlock copies the bytes into the field, where CObjectRow
    // binds them in place.
    CRecordset* rs;
    void Old(int column, COleVariant& value) const { rs->GetFieldValue(column, value); }
    void Set(int column, COleVariant&& value) const { rs->SetFieldValue(column, std::move(value)); }
    void SetBlock(int column, const void* data, std::size_t size) const
    {
        const auto* b = static_cast<const unsigned char*>(data);
        rs->SetFieldValue(column, COleVariant(std::vector<unsigned char>(b, b + size)));
    }
};
} // namespace

void CPersists::SaveToCurrRecord(CDB* db, CRecordset* rs, std::vector<CPersists*>& children)
{
    RecordsetRow row{rs};
    WriteMembers(db, row, children);
}

// Writes column 0 and every member column. A new object first gets an identifier and joins the
// pass registry, so later visits in the pass find it.
template <class Row>
void CPersists::WriteMembers(CDB* db, Row& row, std::vector<CPersists*>& children)
{
    CClassRegistry* reg = db->pGetPassRegistry();
    if (m_oid.IsEmpty())
    {
        if (!bGiveOID(db, this))
            return;
        reg->RegisterObj(m_oid.GetValue(), this);
    }
    row.Set(0, COleVariant::Currency(m_oid.GetValue()));

    // Column positions counted along (as iGetColumn gives them).
    const CClassPropTable& table = *pTable();
    const int count = static_cast<int>(table.size());
    char* const self = reinterpret_cast<char*>(this);
    int column = 0;
    for (int i = 0; i < count; ++i)
    {
        const CClassProp& p = table[static_cast<size_t>(i)];
        if (!HasColumn(p.m_wType))
            continue;
        ++column;
        if (p.m_wType == PROP_EMBEDDED || p.m_wType == PROP_POINTER)
        {
            CPersists* child = pGetChild(i);
            if (child)
            {
                children.push_back(child);
                // A child without an identifier gets one now, so its identifier can go into this
                // row.
                if (!bGiveOID(db, child))
                    return;
                // A held child is kept even if another row gave it up in this pass.
                reg->NoteHeld(child->m_oid.GetValue());
            }
            // Not-owned pointers never delete their old target.
            if (p.m_wType == PROP_EMBEDDED || (p.m_dwFlags & PROP_FLAG_NOT_OWNED) == 0)
            {
                // A replaced owned object is deleted with everything it owns
                // when the pass ends, unless another place of the pass holds
                // it (it moved there).
                COleVariant old;
                row.Old(column, old);
                // Example: stored 42 and child 42, it is kept; stored 42 and child 57 or no child,
                // 42 is deleted when the pass ends. A column with no stored value read (null)
                // deletes nothing.
                if (old.GetType() == VT_CY && old.cyVal() != 0 &&
                    (!child || old.cyVal() != child->m_oid.GetValue()))
                    reg->DeleteWhenLeft(db, old.cyVal());
            }
        }
        if (p.m_wType == PROP_BINARY)
        {
            // The block as the object holds it (none: an empty block).
            const void* data = nullptr;
            std::size_t size = 0;
            bBlockOf(p, self + p.m_lOffset, data, size);
            row.SetBlock(column, data, size);
            // Skips GetMember, so a block is never copied into a variant here.
            continue;
        }
        COleVariant value;
        // For an object member, this writes the child's identifier as currency.
        GetMember(p, self + p.m_lOffset, value);
        row.Set(column, std::move(value));
    }
}

// Adds the row through CObjectRow. A missing class table is one with no layout, or a layout
// look-up that fails with CDaoException; it is made first. True leaves MethodExit to SaveChildren.
bool CPersists::bInsertRow(CDB* db, std::vector<CPersists*>& children)
{
    // The class table's columns; a missing table is created first.
    const CString table = GetClassNameA();
    std::shared_ptr<const CRecordsetLayout> layout;
    bool bMissing = false;
    try
    {
        layout = db->FindTableLayout(table);
        bMissing = !layout;
    }
    catch (const CDaoException&)
    {
        bMissing = true;
    }
    catch (const CException& e)
    {
        db->MethodExit(sGetObjectName() + "-Save", &e);
        return false;
    }
    if (bMissing)
    {
        try
        {
            CreateTable(db);
        }
        catch (const CException&)
        {
            db->MethodExit(); // CreateTable recorded its failure
            return false;
        }
        try
        {
            layout = db->GetTableLayout(table);
        }
        catch (const CDaoException& e)
        {
            db->MethodExit(sGetObjectName() + "-Save", &e);
            return false;
        }
    }
    try
    {
        CObjectRow row(layout);
        WriteMembers(db, row, children);
        row.Insert(*db);
    }
    catch (const CDaoException& e)
    {
        db->MethodExit(sGetObjectName() + "-Save", &e);
        return false;
    }
    return true;
}

// Writes over the stored row by rowid. The owned columns are counted as WriteMembers counts them.
// Example: [embedded A, long, pointer B not owned, pointer C] gives columns 1 to 4 and owned {1,
// 4}.
bool CPersists::bUpdateRow(CDB* db, std::vector<CPersists*>& children)
{
    std::shared_ptr<const CRecordsetLayout> layout;
    try
    {
        layout = db->FindTableLayout(GetClassNameA());
    }
    catch (const CDaoException&)
    {
        // No class table yet, so no row either: it is made with the row.
        return bInsertRow(db, children);
    }
    catch (const CException& e)
    {
        db->MethodExit(sGetObjectName() + "-Save", &e);
        return false;
    }
    // No class table yet, so no row either: it is made with the row.
    if (!layout)
        return bInsertRow(db, children);
    // The columns whose stored identifiers tell the owned objects replaced.
    std::vector<int> owned;
    int column = 0;
    for (const CClassProp& p : *pTable())
    {
        if (!HasColumn(p.m_wType))
            continue;
        ++column;
        if (IsOwnedObjectMember(p))
            owned.push_back(column);
    }
    try
    {
        // The record lock lasts to the end of this block, after the row is written.
        CRowLock lock;
        for (int attempt = 1;; ++attempt)
        {
            try
            {
                lock.Lock(*db, m_oid.GetValue());
                break;
            }
            catch (const CDaoException& e)
            {
                if (!CDB::bCheckLockingError(e) || attempt >= SAVE_LOCK_ATTEMPTS)
                    throw;
            }
        }
        // Read once the row is locked: another user may have changed it.
        CObjectRow row(layout);
        // A row not found, though the object has an identifier from before this pass, is added
        // instead.
        const bool stored = row.bFind(*db, m_oid.GetValue(), owned);
        WriteMembers(db, row, children);
        if (stored)
            row.Update(*db);
        else
            row.Insert(*db);
    }
    catch (const CDaoException& e)
    {
        db->MethodExit(sGetObjectName() + "-Save", &e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Restore

void CPersists::Restore(CDB* db, bool lock, bool shallow)
{
    if (!db)
        return;
    // Restore registers the object once per pass. An object already in memory is not read again;
    // only its children are walked, unless shallow. Otherwise any held recordset for it is
    // dropped, and the row is read locked or through the row reader. The collected children are
    // then restored unlocked and deep.
    CDBMethodGuard guard(db, "Restore", CDBMethodGuard::READ);
    CClassRegistry* reg = db->pGetPassRegistry();

    if (m_oid.IsEmpty())
    {
        // Without an identifier there is no row to read.
        db->MethodExit(sGetObjectName() + "-Restore: " + Text(6015));
        return;
    }
    if (!reg->bRegisterNew(m_oid.GetValue(), this))
    {
        db->MethodExit(); // read in this pass already
        return;
    }

    if (bInMemory())
    {
        if (!shallow)
        {
            for (int i = 0; i < iGetNumProps(); ++i)
                if (CPersists* child = pGetChild(i))
                    child->Restore(db, lock, shallow);
        }
        db->MethodExit();
        return;
    }

    // As in ReleaseLock, any recordset held for the identifier goes, so only a locking restore
    // leaves the row locked.
    db->DeleteRecordset(m_oid);
    std::vector<CPersists*> children;
    if (lock)
    {
        if (!bReadLocked(db, shallow, children))
            return;
    }
    else
    {
        // Without a lock the row is read by identifier (read ahead when the
        // restore follows the table's order).
        CObjectRowReader::Row row;
        bool found = false;
        try
        {
            found = db->GetRowReader().bRead(GetClassNameA(), m_oid.GetValue(), row);
        }
        catch (const CDaoException& e)
        {
            db->MethodExit(sGetObjectName() + "-Restore", &e);
            return;
        }
        if (!found)
        {
            ReportMissingRow(db);
            return;
        }
        try
        {
            ReadMembers(db, row.values, shallow, children);
        }
        catch (const CDaoException& e)
        {
            // A member failure is recorded, and the children collected so far are not restored.
            db->AddError(sGetObjectName() + " Restore", &e);
            children.clear();
        }
    }

    // Children are restored without a lock and deep, whatever this restore was asked for.
    for (CPersists* child : children)
        child->Restore(db, false, false);

    // Marked in memory once its children's restores have run.
    m_dwFlags |= FLAG_IN_MEMORY;
    db->MethodExit();
}

void CPersists::ReportMissingRow(CDB* db)
{
    db->MethodExit(sGetObjectName() + "-Restore: " + TextWithClass(6012, GetClassNameA()) +
                   m_oid.sGetOIDString());
}

// Opens the row and holds it in edit mode, then reads its members. On each conflict it pauses
// RESTORE_LOCK_PAUSE before deciding, so five conflicts cost five pauses, about 50 ms, before it
// gives up. A member failure after registration keeps the lock and still returns true.
bool CPersists::bReadLocked(CDB* db, bool shallow, std::vector<CPersists*>& children)
{
    auto rs = std::make_unique<CRecordset>(db);
    try
    {
        rs->Open(CRecordset::dbOpenDynaset, RowQuery(GetClassNameA()),
                 {COleVariant::Currency(m_oid.GetValue())});
    }
    catch (const CDaoException& e)
    {
        rs.reset();
        db->MethodExit(sGetObjectName() + "-Restore", &e);
        return false;
    }
    if (rs->IsEOF())
    {
        rs.reset();
        ReportMissingRow(db);
        return false;
    }

    CRecordset* row = rs.get();
    rs->SetLockingMode(true);
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            rs->Edit();
            break;
        }
        catch (const CDaoException& e)
        {
            if (CDB::bCheckLockingError(e))
            {
                std::this_thread::sleep_for(RESTORE_LOCK_PAUSE);
                if (attempt < RESTORE_LOCK_ATTEMPTS)
                    continue;
            }
            rs.reset();
            db->MethodExit(sGetObjectName() + Text(6013), &e);
            return false;
        }
    }
    // Registered before the members are read, so the lock stays when reading fails.
    db->RegisterRecordset(m_oid, rs.release());

    try
    {
        GetFromCurrRecord(db, row, shallow, children);
    }
    catch (const CDaoException& e)
    {
        db->AddError(sGetObjectName() + " Restore", &e);
        children.clear();
    }
    return true;
}

void CPersists::GetFromCurrRecord(CDB* db, CRecordset* rs, bool shallow,
                                  std::vector<CPersists*>& children)
{
    ReadMembers(db, rs->GetFieldValues(), shallow, children);
}

// Sets the members from the row by column position, counted as WriteMembers counts them. A
// position past the row's end throws with JET_ITEM_NOT_FOUND.
void CPersists::ReadMembers(CDB* db, const std::vector<COleVariant>& row, bool shallow,
                            std::vector<CPersists*>& children)
{
    auto field = [&row](int column) -> const COleVariant&
    {
        if (column < 0 || column >= static_cast<int>(row.size()))
            engine::Throw(JET_ITEM_NOT_FOUND,
                          CString::Formatted("No field at position %d.", column));
        return row[static_cast<size_t>(column)];
    };
    CClassRegistry* reg = db->pGetPassRegistry();
    // Column 0 is "OID".
    m_oid.SetOID(&field(0));

    // Column positions counted along (as iGetColumn gives them).
    const CClassPropTable& table = *pTable();
    const int count = static_cast<int>(table.size());
    char* const self = reinterpret_cast<char*>(this);
    int column = 0;
    for (int i = 0; i < count; ++i)
    {
        const CClassProp& p = table[static_cast<size_t>(i)];
        if (!HasColumn(p.m_wType))
            continue;
        ++column;
        const COleVariant& value = field(column);
        void* const member = self + p.m_lOffset;
        if (p.m_wType == PROP_POINTER)
        {
            CPersists*& target = At<CPersists*>(member);
            // Null or 0 clears the pointer.
            if (value.GetType() != VT_CY || value.cyVal() == 0)
            {
                target = nullptr;
                continue;
            }
            const std::int64_t raw = value.cyVal();
            // An object of this pass with that identifier is linked, so a shared object is read
            // once.
            if (CPersists* found = reg->FindObj(raw))
            {
                target = found;
                continue;
            }
            // Another member of this row may have made it already (two
            // pointers to one object): link to that one as well.
            CPersists* sibling = nullptr;
            // Looks through the earlier pointer members for an object with the same identifier.
            for (int k = 0; k < i && !sibling; ++k)
                if (Prop(k).m_wType == PROP_POINTER)
                    if (CPersists* other = At<CPersists*>(pGetPropPtr(k));
                        other && other->m_oid.GetValue() == raw)
                        sibling = other;
            if (sibling)
            {
                target = sibling;
                continue;
            }
            // When no object of the pass is found, the member is left as it was.
            if (p.m_dwFlags & PROP_FLAG_NOT_OWNED)
            {
                // A target this object does not own is only linked to an
                // object of the pass; it is never made here (nobody would
                // own it).
                continue;
            }
            // Nested: a failed look-up is recorded and gives no name.
            const CString className = db->sGetClassName(COID::wClassIDOf(raw));
            // An existing target is reused and takes the stored identifier; otherwise an object of
            // the stored class id is made and marked not in memory so its restore reads it.
            CPersists* obj = target;
            if (!obj && !className.IsEmpty())
            {
                obj = CClassRegistry::pCreateObject(className);
                if (obj)
                    obj->SetInMemory(false);
            }
            if (obj)
            {
                obj->m_oid.SetOID(raw);
                target = obj;
                // Shallow: the target gets only its identifier and is not restored.
                if (!shallow)
                    children.push_back(obj);
            }
            else
                db->AddError(TextWithClass(6014, className));
            continue;
        }
        if (!bSetMember(p, member, value))
        {
            // The refused member keeps its value, and the rest of the row is still read.
            db->AddError(sGetObjectName() + " Restore: " + CString(p.m_sName) +
                         CString::Formatted(" (stored block of %d bytes refused)",
                                            static_cast<int>(value.arrayVal().size())));
            continue;
        }
        // The embedded object got only its identifier in bSetMember; it is restored with the other
        // children.
        if (p.m_wType == PROP_EMBEDDED && !shallow)
            children.push_back(static_cast<CPersists*>(member));
    }
}
