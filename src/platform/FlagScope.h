#pragma once
// CFlagScope: sets a flag for as long as it lives and gives it back the value
// it had before on every way out (a return, an exception), so that scopes
// nest. Made and ended on one thread, as the flag is.

class CFlagScope
{
public:
    explicit CFlagScope(bool& flag) : m_flag(flag), m_bBefore(flag) { m_flag = true; }
    ~CFlagScope() { m_flag = m_bBefore; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_flag;
    const bool m_bBefore;
};
