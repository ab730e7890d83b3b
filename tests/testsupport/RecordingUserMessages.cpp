/*
 * Installs itself as the user-message implementation when constructed and uninstalls itself on
 * destruction only if it is still the installed one. nMessageBox and bErrorDialog record each
 * request with the asking thread and pop scripted answers first in, first out, falling back to the
 * box's default button or to true.
 */
#include "testsupport/RecordingUserMessages.h"

CRecordingUserMessages::CRecordingUserMessages()
{
    user_messages::Install(this);
}

CRecordingUserMessages::~CRecordingUserMessages()
{
    // A later recorder may have replaced this one, and uninstalling here would then remove the
    // newer one.
    if (&user_messages::Get() == this)
        user_messages::Install(nullptr);
}

void CRecordingUserMessages::AnswerBox(int answer)
{
    std::lock_guard lock(m_mutex);
    m_boxAnswers.push_back(answer);
}

void CRecordingUserMessages::AnswerErrorDialog(bool bOk)
{
    std::lock_guard lock(m_mutex);
    m_dialogAnswers.push_back(bOk);
}

std::vector<CRecordingUserMessages::Shown> CRecordingUserMessages::GetShown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<CString> CRecordingUserMessages::GetTexts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CString> texts;
    for (const auto& shown : m_shown)
        texts.push_back(shown.request.sText);
    return texts;
}

std::function<void()> CRecordingUserMessages::LookOnShown() const
{
    std::lock_guard lock(m_mutex);
    return m_onShown;
}

std::vector<unsigned int> CRecordingUserMessages::GetIds() const
{
    std::lock_guard lock(m_mutex);
    std::vector<unsigned int> ids;
    for (const auto& shown : m_shown)
        ids.push_back(shown.request.nId);
    return ids;
}

void CRecordingUserMessages::OnShown(std::function<void()> look)
{
    std::lock_guard lock(m_mutex);
    m_onShown = std::move(look);
}

int CRecordingUserMessages::nMessageBox(const CMessageBoxRequest& request)
{
    // The look is fetched under the lock but run outside it, so it may call GetShown or other
    // locked members without deadlocking. It runs before this request is recorded.
    if (const std::function<void()> look = LookOnShown())
        look();
    std::lock_guard lock(m_mutex);
    m_shown.push_back(Shown{false, request, std::this_thread::get_id()});
    // With AnswerBox(a) then AnswerBox(b) queued, the first box gets a, the second gets b, and a
    // third gets its type's default button.
    if (m_boxAnswers.empty())
        return nDefaultButton(request.nType);
    int answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
}

bool CRecordingUserMessages::bErrorDialog(QWidget* pParent, const CString& text)
{
    if (const std::function<void()> look = LookOnShown())
        look();
    std::lock_guard lock(m_mutex);
    CMessageBoxRequest request;
    request.sText = text;
    request.pParent = pParent;
    m_shown.push_back(Shown{true, request, std::this_thread::get_id()});
    if (m_dialogAnswers.empty())
        return true;
    bool answer = m_dialogAnswers.front();
    m_dialogAnswers.pop_front();
    return answer;
}

void CRecordingUserMessages::BeginWaitCursor()
{
    std::lock_guard lock(m_mutex);
    ++m_nWaitCursor;
}

void CRecordingUserMessages::EndWaitCursor()
{
    std::lock_guard lock(m_mutex);
    --m_nWaitCursor;
}

int CRecordingUserMessages::nWaitCursorDepth() const
{
    std::lock_guard lock(m_mutex);
    return m_nWaitCursor;
}
