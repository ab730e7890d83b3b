#pragma once
// CPersistsObjVector<T, classId>: an ordered, persistent sequence whose
// elements are held by value. It is a std::vector of its elements, which its
// owner fills and reads like any vector, and a persistent object of its own,
// embedded in its owner as a stored member.
//
// Stored form: one row an element in the table of the collection class
// (CollClsProps): "OID" (the vector's OID), the element column ("Collected
// CString", "Collected integer", ..., or "Collected OID" for persistent
// elements, which are stored in their own class's table) and
// "Sort Order Collected DWORD" (the 1-based position). Rows are read in
// position order, so a vector restores in the order it was saved.
//
// The vector owns its element objects: an element object that leaves the
// vector is deleted from the database by the next save.
//
// Restoring an object vector makes the element objects in the vector itself
// and reads them there, so the objects the pass registry records are the
// vector's own elements; an element already read in the same pass (by
// another collection) is copied in its row's place. The elements come back
// in row order. Only objects of the element class are made from a row:
// another class named by the file is refused (6014) and the row skipped.
//
// An object element type T derives from CPersists and has the constructor
// T(bool) of every persistent class and a copy constructor.

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/Persists.h"
#include "persist/PersistsCollectionBase.h"
#include "persist/Recordset.h"
#include "persist/TableDef.h"
#include "platform/ResourceStrings.h"
#include "platform/String.h"

#include <cstdint>
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

namespace persists_obj_vector
{
// The numbered text; its number when no text is loaded.
inline CString Text(unsigned id)
{
    if (auto s = resource_strings::Load(id))
        return *s;
    return CString::Formatted("#%u", id);
}

inline CString TextWith(unsigned id, const CString& arg)
{
    CString text = Text(id);
    text.Replace("%1", arg);
    return text;
}
} // namespace persists_obj_vector

template <class T, WORD classId, class A = std::allocator<T>>
class CPersistsObjVector : public CPersistsCollectionBase, public std::vector<T, A>
{
public:
    using vector_type = std::vector<T, A>;
    // Elements are persistent objects (stored by OID) rather than values.
    static constexpr bool OBJECT_ELEMENTS = std::is_base_of_v<CPersists, T>;

    CPersistsObjVector() = default;
    ~CPersistsObjVector() override = default;

    WORD wGetClassID() const override { return classId; }
    WORD wGetClassVer() const override { return 1; }
    // The table name of the collection class ("vector_<id>" without a row).
    CString GetClassNameA() const override { return sGetCollClassName(classId, "vector"); }

    void CreateTable(CDB* db) override
    {
        CreateCollectionTable(db,
                              [](CTableDef& td)
                              {
                                  CreateColumn(&td, static_cast<ElementTag*>(nullptr), CString());
                                  CreateColumn(&td, static_cast<unsigned long*>(nullptr),
                                               "Sort Order ");
                              });
    }

    // Writes every element in vector order (only when in memory); element
    // objects are saved first, with release and force handed on.
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(
            db, release, force, OBJECT_ELEMENTS, CDB::sQuoteName(SORT_COLUMN),
            [this](std::list<CPersists*>& objects)
            {
                for (const T& element : static_cast<const vector_type&>(*this))
                    if (CPersists* p = pGetPersists(element))
                        objects.push_back(p);
            },
            [this](std::vector<CCollRow>& rows)
            {
                unsigned long position = 0;
                rows.reserve(this->size());
                for (const T& element : static_cast<const vector_type&>(*this))
                {
                    CCollRow row;
                    CopyToVariant(row.value, element);
                    row.bHasThird = true;
                    CopyToVariant(row.third, ++position);
                    rows.push_back(std::move(row));
                }
            });
    }

    // In memory: restores the element objects (unless shallow) without
    // reading the rows. Otherwise reads the rows in position order.
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        using persists_obj_vector::Text;
        using persists_obj_vector::TextWith;
        if (!db)
            return;
        CDBMethodGuard guard(db, GetClassNameA() + "::Restore");
        CClassRegistry::PassScope pass;
        const CString name = sGetObjectName();

        if (GetOID().IsEmpty())
        {
            RegisterCleanup();
            db->MethodExit(name + "-Restore: " + Text(6015));
            return;
        }
        if (bInMemory())
        {
            if constexpr (OBJECT_ELEMENTS)
            {
                if (!shallow)
                {
                    std::list<CPersists*> objects = ElementObjects();
                    RestoreObjects(objects, db, lock, shallow);
                }
            }
            RegisterCleanup();
            db->MethodExit();
            return;
        }

        std::vector<std::int64_t> oids; // element OIDs in row order
        try
        {
            CRecordset rs(db);
            rs.Open(CRecordset::dbOpenDynaset, sSelectRows(CDB::sQuoteName(SORT_COLUMN)),
                    SelectParams());
            this->clear();
            if (!(rs.IsBOF() && rs.IsEOF()))
            {
                for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
                {
                    COleVariant value;
                    rs.GetFieldValue(1, value);
                    if constexpr (OBJECT_ELEMENTS)
                    {
                        if (!COID::bCheckValidOIDValue(&value))
                            db->AddError(name + "-Restore: " + Text(6016));
                        else
                            oids.push_back(value.cyVal());
                    }
                    else
                    {
                        T element{};
                        GetValue(element, value);
                        this->push_back(std::move(element));
                    }
                }
            }
            rs.Close();
        }
        catch (const CException& e)
        {
            RegisterCleanup();
            db->MethodExit(name + "-Restore ", &e);
            return;
        }

        if constexpr (OBJECT_ELEMENTS)
            RestoreElements(db, lock, shallow, oids);

        SetInMemory(true);
        RegisterCleanup();
        db->MethodExit();
    }

    // The vector and its element objects become new, unsaved objects.
    void ClearOIDs() override
    {
        SetOID(COID());
        SetDirty(true, false);
        if constexpr (OBJECT_ELEMENTS)
            for (T& element : static_cast<vector_type&>(*this))
                element.ClearOIDs();
    }

    void SetReadOnly(bool readOnly, bool recurse) override
    {
        CPersists::SetReadOnly(readOnly, false);
        if constexpr (OBJECT_ELEMENTS)
            if (recurse)
                for (T& element : static_cast<vector_type&>(*this))
                    element.SetReadOnly(readOnly, true);
    }

    // The own flag; with deep, also true when an element object is dirty.
    bool IsDirty(bool deep) const override
    {
        if (CPersists::IsDirty(false) || !deep)
            return CPersists::IsDirty(false);
        if constexpr (OBJECT_ELEMENTS)
            for (const T& element : static_cast<const vector_type&>(*this))
                if (element.IsDirty(true))
                    return true;
        return false;
    }

    void SetDirty(bool dirty, bool recurse) override
    {
        CPersists::SetDirty(dirty, false);
        if constexpr (OBJECT_ELEMENTS)
            if (recurse)
                for (T& element : static_cast<vector_type&>(*this))
                    element.SetDirty(dirty, true);
    }

private:
    static constexpr const char* SORT_COLUMN = "Sort Order Collected DWORD";
    using ElementTag = std::conditional_t<OBJECT_ELEMENTS, CPersists, T>;

    std::list<CPersists*> ElementObjects()
    {
        std::list<CPersists*> objects;
        for (T& element : static_cast<vector_type&>(*this))
            objects.push_back(&element);
        return objects;
    }

    // Makes the element objects of the rows in the vector, in row order, and
    // reads them there. An OID already read in this pass gives a copy of
    // that object.
    void RestoreElements(CDB* db, bool lock, bool shallow, const std::vector<std::int64_t>& oids)
    {
        using persists_obj_vector::TextWith;
        CClassRegistry* registry = CClassRegistry::pGetInstance();
        const CString elementClass = T(true).GetClassNameA();
        // No reallocation from here on: the pass registry will hold the
        // addresses of the elements.
        this->reserve(oids.size());
        std::vector<std::size_t> fresh; // positions of the elements to read
        for (std::int64_t raw : oids)
        {
            if (CPersists* found = registry->FindObj(raw))
            {
                if (const T* same = dynamic_cast<const T*>(found))
                    this->push_back(T(*same));
                else
                    db->AddError(TextWith(6014, found->GetClassNameA()));
                continue;
            }
            CString className;
            try
            {
                className = db->sGetClassName(COID::wClassIDOf(raw));
            }
            catch (...)
            {
                className.Empty();
            }
            if (className != elementClass)
            {
                db->AddError(TextWith(6014, className));
                continue;
            }
            T& element = this->emplace_back(false);
            element.SetInMemory(false);
            element.SetOID(COID(raw));
            fresh.push_back(this->size() - 1);
        }
        if (fresh.empty())
            return;
        std::list<CPersists*> objects;
        for (std::size_t i : fresh)
            objects.push_back(&(*this)[i]);
        RestoreObjects(objects, db, lock, shallow);
    }
};
