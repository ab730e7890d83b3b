#include "persist/ClassRegistry.h"

#include "persist/Persists.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

CClassRegistry CClassRegistry::m_instance;

namespace
{
// Objects are made on the worker thread as well as the GUI thread, and every
// constructor looks up its class's member table here.
std::mutex g_classesMutex;
std::map<CString, std::shared_ptr<CClassPropTable>> g_classes;

// The database layer asks the registry about class names read from files.
// A provider installed before (one that knows more kinds of class and asks
// the registry for the rest) is kept.
using ClassInfoFunction = CDBClassInfo (*)(WORD, const CString&);

bool IsOwnProvider(const CDB::ClassInfoProvider& provider)
{
    const ClassInfoFunction* f = provider.target<ClassInfoFunction>();
    return f && *f == &CClassRegistry::GetClassInfo;
}

struct InstallClassInfo
{
    InstallClassInfo()
    {
        if (!CDB::GetClassInfoProvider())
            CDB::SetClassInfoProvider(&CClassRegistry::GetClassInfo);
    }
    ~InstallClassInfo()
    {
        if (IsOwnProvider(CDB::GetClassInfoProvider()))
            CDB::SetClassInfoProvider(nullptr);
    }
} g_installClassInfo;
} // namespace

CClassRegistry::CClassRegistry() = default;
CClassRegistry::CClassRegistry(CDB* db) : m_pDB(db) {}
CClassRegistry::~CClassRegistry()
{
    ClearRegisteredObjs();
}

CClassRegistry* CClassRegistry::pGetInstance()
{
    return &m_instance;
}

CClassPropTable* CClassRegistry::pGetClassProps(const CString& className)
{
    std::lock_guard lock(g_classesMutex);
    auto& table = g_classes[className];
    if (!table)
        table = std::make_shared<CClassPropTable>();
    return table.get();
}

const CRuntimeClass* CClassRegistry::GetRuntimeClass(const char* className)
{
    return CRuntimeClass::FromName(className);
}

CPersists* CClassRegistry::pCreateObject(const CString& className)
{
    const CRuntimeClass* cls = GetRuntimeClass(className);
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CPersists)))
        return nullptr;
    CObject* obj = cls->CreateObject();
    if (!obj)
        return nullptr;
    CPersists* persists = dynamic_cast<CPersists*>(obj);
    if (!persists)
        delete obj;
    return persists;
}

bool CClassRegistry::bIsPersistentClass(const CString& className)
{
    const CRuntimeClass* cls = GetRuntimeClass(className);
    return cls && cls->IsDerivedFrom(RUNTIME_CLASS(CPersists));
}

void CClassRegistry::RegisterObj(std::int64_t oid, CPersists* obj)
{
    CPersists*& registered = m_ids[oid].obj;
    if (registered)
        return;
    registered = obj;
    NoteRegistered(oid, obj);
}

void CClassRegistry::NoteRegistered(std::int64_t oid, CPersists* obj)
{
    const auto [it, added] = m_noted.try_emplace(obj);
    if (added)
        Take(obj);
    ObjNote& note = it->second;
    if (note.oid == 0)
        note.oid = oid;
    else if (note.oid != oid)
        note.registeredAgain = true;
}

void CClassRegistry::Forget(CPersists* obj) noexcept
{
    const auto it = m_noted.find(obj);
    if (it == m_noted.end())
        return;
    const ObjNote note = it->second;
    m_noted.erase(it);
    // The pass visited the object: its identifier stays held, so that its
    // record is not deleted as one that left its place.
    const auto leave = [obj](IdEntry& entry)
    {
        if (entry.obj != obj)
            return;
        entry.obj = nullptr;
        entry.held = true;
    };
    if (note.oid != 0)
        if (const auto id = m_ids.find(note.oid); id != m_ids.end())
            leave(id->second);
    if (note.registeredAgain)
        for (auto& entry : m_ids)
            leave(entry.second);
}

CPersists* CClassRegistry::FindObj(std::int64_t oid)
{
    auto it = m_ids.find(oid);
    return it == m_ids.end() ? nullptr : it->second.obj;
}

void CClassRegistry::ClearRegisteredObjs() noexcept
{
    // A large table goes back to the pool, so that the next (often small)
    // pass does not clear all its buckets.
    for (auto& noted : m_noted)
        Release(noted.first);
    if (m_ids.bucket_count() > 1024)
        m_ids = IdMap(&m_passMemory);
    else
        m_ids.clear();
    if (m_noted.bucket_count() > 1024)
        m_noted = NoteMap(&m_passMemory);
    else
        m_noted.clear();
    CloseNotes();
    m_passClassNames.clear();
    m_leftObjs.clear();
}

void CClassRegistry::DeleteWhenLeft(CDB* db, std::int64_t oid)
{
    if (!db || oid == 0)
        return;
    if (db == m_pDB && m_bInPass)
    {
        m_leftObjs.push_back(oid);
        return;
    }
    // Outside a pass the delete is an operation of its own, which reports
    // its failure.
    db->Delete(COID(oid));
}

void CClassRegistry::NoteHeld(std::int64_t oid)
{
    if (m_bInPass && oid != 0)
        m_ids[oid].held = true;
}

void CClassRegistry::NoteNewOID(std::int64_t oid)
{
    if (m_bInPass && oid != 0)
        m_ids[oid].fresh = true;
}

bool CClassRegistry::bHeldInPass(std::int64_t oid) const
{
    const auto it = m_ids.find(oid);
    return it != m_ids.end() && (it->second.obj || it->second.held);
}

void CClassRegistry::DeleteLeftObjects()
{
    std::vector<std::int64_t> left;
    left.swap(m_leftObjs);
    const auto held = [this](std::int64_t oid) { return bHeldInPass(oid); };
    for (const std::int64_t oid : left)
        if (!bHeldInPass(oid))
            m_pDB->Delete(COID(oid), held); // nested: failures go to the error list
}

const CString* CClassRegistry::pFindPassClassName(WORD classId) const
{
    auto it = m_passClassNames.find(classId);
    return it == m_passClassNames.end() ? nullptr : &it->second;
}

void CClassRegistry::RememberPassClassName(WORD classId, const CString& className)
{
    if (m_bInPass && !className.IsEmpty())
        m_passClassNames.emplace(classId, className);
}

void CClassRegistry::NoteCleaned(CPersists* obj)
{
    if (!m_bInPass)
        return;
    const auto [it, added] = m_noted.try_emplace(obj);
    if (added)
        Take(obj);
    it->second.cleaned = true;
}

void CClassRegistry::RestoreDirtyMarks() noexcept
{
    for (auto& [obj, note] : m_noted)
        if (note.cleaned)
        {
            obj->SetDirty(true, false);
            note.cleaned = false;
        }
}

void CClassRegistry::FillMemberTables()
{
    for (const CRuntimeClass* cls : CRuntimeClass::All())
    {
        if (!cls->m_pfnCreateObject || !cls->IsDerivedFrom(RUNTIME_CLASS(CPersists)))
            continue;
        if (!m_instance.pGetClassProps(cls->m_lpszClassName)->empty())
            continue;
        std::unique_ptr<CObject> sample(cls->CreateObject());
    }
}

CDBClassInfo CClassRegistry::GetClassInfo(WORD, const CString& className)
{
    CDBClassInfo info;
    if (!bIsPersistentClass(className))
        return info;
    CClassPropTable* table = m_instance.pGetClassProps(className);
    if (table->empty())
    {
        // No object of the class was made yet: making one fills its table.
        std::unique_ptr<CPersists> sample(pCreateObject(className));
        if (!sample)
            return info;
    }
    info.nKind = CDBClassInfo::CLASS_OBJECT;
    int column = 0;
    for (const CClassProp& p : *table)
    {
        if (p.m_wType == PROP_OBJARRAY || p.m_wType == PROP_OBJPTRARRAY)
            continue;
        ++column;
        if (p.m_wType == PROP_EMBEDDED ||
            (p.m_wType == PROP_POINTER && (p.m_dwFlags & PROP_FLAG_NOT_OWNED) == 0))
            info.ownedColumns.push_back(column);
    }
    return info;
}

std::int64_t CClassRegistry::GetFirstKey()
{
    bool any = false;
    std::int64_t first = 0;
    for (const auto& [oid, entry] : m_ids)
        if (entry.obj && (!any || oid < first))
        {
            first = oid;
            any = true;
        }
    return first;
}

std::size_t CClassRegistry::nGetRegisteredCount() const
{
    return static_cast<std::size_t>(std::count_if(
        m_ids.begin(), m_ids.end(), [](const auto& entry) { return entry.second.obj != nullptr; }));
}

void CClassRegistry::BeginPass() noexcept
{
    ClearRegisteredObjs();
    m_bInPass = true;
}

void CClassRegistry::EndPass(bool committed) noexcept
{
    // A pass that failed was rolled back: the rows still hold what the
    // objects marked clean had before.
    if (!committed)
        RestoreDirtyMarks();
    m_bInPass = false;
    ClearRegisteredObjs();
}
