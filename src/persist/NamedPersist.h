#pragma once
// CNamedPersist: a persistent object that users see by name. It adds a name,
// a type (the number of the text that names the object's kind, 0 for none)
// and a read-only mark to CPersists.
//
// Stored members, in this order: "Name" (CString), "Type" (unsigned int),
// "Read Only" (bool); the table of a derived class starts with these three
// after "OID".
//
// Equality is by name (byte-wise, case-sensitive) and type; every comparison
// goes through operator== (const), so a derived class that compares
// differently overrides that one only.

#include "persist/Persists.h"
#include "platform/String.h"

class CNamedPersist : public CPersists
{
    DECLARE_DYNCREATE(CNamedPersist)

public:
    // Empty name, type 0, not read-only; the new object is dirty. basePart
    // is true when the object is built as the base part of a derived class.
    explicit CNamedPersist(bool basePart = false);
    // Name, type and read-only mark of other; the copy is a new, unsaved,
    // dirty object (the identifier is not copied).
    CNamedPersist(const CNamedPersist& other, bool basePart = false);
    ~CNamedPersist() override;

    // The CPersists part (which copies nothing), then name, type and read-only mark.
    CNamedPersist& operator=(const CNamedPersist& other);

    virtual bool operator==(const CNamedPersist& other) const;
    bool operator!=(const CNamedPersist& other) const { return !(*this == other); }
    // False when other is no CNamedPersist; otherwise operator==.
    virtual bool bIsEqual(const CPersists& other) const;

    // Marks the object dirty when the name changes (case-sensitive).
    virtual void SetName(const CString& name);
    virtual CString sGetName() const;
    // The name, or the class name for an unnamed object (used in error texts).
    CString sGetObjectName() const override;
    // "<type text> <number> - <name>" when the type is not 0 and the number
    // is above 0, otherwise the name.
    virtual CString sGetNameAndNumber() const;
    // Marks the object dirty when the type changes.
    virtual void SetType(unsigned int type);
    virtual unsigned int nGetType() const;
    // Classes numbered within their parent override these two.
    virtual void SetNumber(int number);
    virtual int nGetNumber() const;
    virtual bool bIsReadOnly() const;
    // Marks the object dirty when the mark changes; in every case sets the
    // read-only flag of the object and everything below it.
    virtual void SetReadOnly(bool readOnly);
    using CPersists::SetReadOnly;
    // Classes that contribute to a report override these two.
    virtual bool bReportable() const;
    virtual CString sGetReport(int item) const;

protected:
    void CreateProps(bool force) override;

private:
    CString m_strName;
    unsigned int m_nType = 0;
    bool m_bReadOnly = false;
};
