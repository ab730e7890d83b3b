/*
 * Implements the text side of the persistence exceptions: each kind's GetErrorMessage passes its
 * message to one shared helper that copies it into a caller's buffer. CDaoException builds its
 * message from its code and description, and CEMCException gathers the lines that AddError
 * appends. what() stores the message in a member, so the pointer it returns stays valid until the
 * next call.
 */
#include "persist/Exception.h"

#include "persist/EMCException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace
{
bool CopyMessage(const CString& message, char* buffer, unsigned size, unsigned* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    if (message.IsEmpty() || !buffer || size == 0)
        return false;
    // A cut message ends before the character that does not fit whole.
    const unsigned room = std::min<unsigned>(size - 1, std::numeric_limits<int>::max());
    const CString fitting = utf8::FitBytes(message, static_cast<int>(room));
    const size_t n = static_cast<size_t>(fitting.GetLength());
    std::memcpy(buffer, fitting.c_str(), n);
    buffer[n] = '\0';
    return true;
}
} // namespace

bool CException::GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext) const
{
    return CopyMessage(sGetMessage(), buffer, size, helpContext);
}

const char* CException::what() const noexcept
{
    try
    {
        // what() is noexcept, so a failed allocation returns a fixed literal instead of throwing.
        m_what = sGetMessage().str();
    }
    catch (const std::bad_alloc&)
    {
        return "exception";
    }
    return m_what.c_str();
}

CDaoException::CDaoException(long errorCode, const CString& description, const CString& source)
{
    m_errorInfo.m_lErrorCode = errorCode;
    m_errorInfo.m_strDescription = description;
    m_errorInfo.m_strSource = source;
}

CString CDaoException::sGetMessage() const
{
    // Code 3022 with description "x" gives "3022 - x".
    return CString::Formatted("%ld - %s", m_errorInfo.m_lErrorCode, m_errorInfo.m_strDescription);
}

bool CDaoException::GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext) const
{
    return CopyMessage(sGetMessage(), buffer, size, helpContext);
}

CEMCException::CEMCException(const CString& message, int) : m_strMessage(message) {}

void CEMCException::AddError(const CString& text, unsigned)
{
    try
    {
        // The newline only separates entries, so the first text starts with no blank line.
        if (!m_strMessage.IsEmpty())
            m_strMessage += "\n";
        m_strMessage += text;
    }
    catch (const std::bad_alloc&)
    {
        // No memory for the longer text: the message keeps what it had.
    }
}

bool CEMCException::GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext) const
{
    return CopyMessage(m_strMessage, buffer, size, helpContext);
}
