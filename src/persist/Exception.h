#pragma once
// The exceptions of the persistence layer. CException is the common base
// (derived from std::exception, so that what() gives the text too); the
// kinds below are those the database error list tells apart when it joins
// its texts. CDaoException carries an engine error: a database error code
// (the numbering the rest of the system tests, listed in JET_ERROR) and a
// description.
//
// Exceptions are thrown by value and caught by reference; the error list of a
// CDB keeps copies made with Clone().

#include "platform/String.h"

#include <exception>
#include <memory>

class CException : public std::exception
{
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override = default;

    // Copies at most size - 1 bytes of the message, never part of a UTF-8
    // character, and a terminating zero into buffer; false (buffer
    // untouched) when there is no message.
    // *helpContext is set to 0 when given.
    virtual bool GetErrorMessage(char* buffer, unsigned size,
                                 unsigned* helpContext = nullptr) const;
    // The message; empty for the plain kinds.
    virtual CString sGetMessage() const { return CString(); }
    // A copy of the same kind.
    virtual std::unique_ptr<CException> Clone() const
    {
        return std::make_unique<CException>(*this);
    }

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

class CMemoryException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CMemoryException>(*this);
    }
};

class CFileException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CFileException>(*this);
    }
};

class CArchiveException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CArchiveException>(*this);
    }
};

class CNotSupportedException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CNotSupportedException>(*this);
    }
};

class CResourceException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CResourceException>(*this);
    }
};

// Database error codes raised by the database layer (CDB, CRecordset,
// CTableDef). The persistence code tests them by number.
enum JET_ERROR : long
{
    JET_RESERVED = 3000,                // any other engine error
    JET_TABLE_EXISTS = 3010,            // a table of that name exists
    JET_NO_CURRENT_RECORD = 3021,       // no current row (before first, after last, deleted)
    JET_DUPLICATE_KEY = 3022,           // duplicate value in a unique index
    JET_FILE_NOT_FOUND = 3024,          // the database file does not exist
    JET_DISK_FULL = 3026,               // no space left
    JET_READ_ONLY = 3027,               // the database or the object is read-only
    JET_DISK_IO = 3043,                 // disk or file input/output error
    JET_INVALID_PATH = 3044,            // the path is not valid
    JET_FILE_IN_USE = 3045,             // the file is in use by another process (sharing)
    JET_CORRUPT = 3049,                 // the file is damaged
    JET_CANNOT_OPEN = 3051,             // the file cannot be opened (permission)
    JET_NULL_IN_KEY = 3058,             // a key field holds no value
    JET_UNKNOWN_NAME = 3061,            // the statement names an unknown column
    JET_SYNTAX = 3075,                  // the statement cannot be read
    JET_NO_SUCH_TABLE = 3078,           // the table does not exist
    JET_NOT_EDITING = 3020,             // Update or CancelUpdate without AddNew or Edit
    JET_RECORD_DELETED = 3167,          // the row was deleted
    JET_FIELD_DEFINED_TWICE = 3191,     // a column name given twice
    JET_DATABASE_EXISTS = 3204,         // Create on an existing file
    JET_ENGINE_BUSY = 3218,             // the engine could not get the database for writing
    JET_RECORD_LOCKED = 3260,           // the row is locked by another user
    JET_ITEM_NOT_FOUND = 3265,          // no field at that position / of that name
    JET_INDEX_EXISTS = 3284,            // an index of that name exists
    JET_UNRECOGNIZED_FORMAT = 3343,     // the file is not a database
    JET_OPERATION_NOT_SUPPORTED = 3251, // not for this kind of recordset (read-only)
    JET_INVALID_OPERATION = 3219,       // not valid in this state (recordset closed, ...)
};

// Error information of an engine error.
struct CDaoErrorInfo
{
    long m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
};

class CDaoException : public CException
{
public:
    CDaoException(long errorCode, const CString& description, const CString& source = CString());

    long lGetErrorCode() const { return m_errorInfo.m_lErrorCode; }
    const CString& sGetDescription() const { return m_errorInfo.m_strDescription; }
    const CDaoErrorInfo& GetErrorInfo() const { return m_errorInfo; }

    // "<code> - <description>"
    CString sGetMessage() const override;
    bool GetErrorMessage(char* buffer, unsigned size,
                         unsigned* helpContext = nullptr) const override;
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CDaoException>(*this);
    }

private:
    CDaoErrorInfo m_errorInfo;
};

// CUserException: thrown when what a step needs cannot be had (for example
// its receiver cannot be taken). The user has already been told, or needs no
// box: a run that ends with it is reported as failed without a message box.
class CUserException : public CException
{
public:
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CUserException>(*this);
    }
};
