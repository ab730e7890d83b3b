#pragma once
// CEMCException: the exception thrown at the end of an outermost database
// operation; its message holds every error text recorded during the
// operation, one a line (see CDB::MethodExit).

#include "persist/Exception.h"

class CEMCException : public CException
{
public:
    // autoDelete is kept for the callers that pass it; exceptions are values here.
    explicit CEMCException(const CString& message = CString(), int autoDelete = 1);

    // Appends text, after a line feed when the message is not empty; the
    // number is not used.
    void AddError(const CString& text, unsigned id = 0);
    // The message (as CException::GetErrorMessage copies it).
    CString sGetErrorMessage() const { return m_strMessage; }
    // What failed, without the operations that met it: each failure once,
    // as "<code> - <description>" for an engine error, else its text; one a
    // line. Empty when the thrower gave none.
    const CString& sGetFailures() const { return m_strFailures; }
    void SetFailures(const CString& failures) { m_strFailures = failures; }
    CString sGetMessage() const override { return m_strMessage; }
    bool GetErrorMessage(char* buffer, unsigned size,
                         unsigned* helpContext = nullptr) const override;
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CEMCException>(*this);
    }

private:
    CString m_strMessage;
    CString m_strFailures;
};
