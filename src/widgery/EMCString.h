#pragma once
// CEMCString: the system's string type. Texts are split into elements by a
// separator character; numbers are written and read with '.' decimals.
//
// The element separator belongs to the calling thread (the tab at start). A
// function that needs another separator sets it with a SeparatorScope, which
// puts the previous one back when it leaves, so nothing else sees it changed.

#include "platform/OleDateTime.h"
#include "platform/String.h"

class CEMCString : public CString
{
public:
    enum TrimFlag
    {
        TRIM_LEADING = 1,
        TRIM_TRAILING = 2,
        TRIM_INNER = 4
    };

    // Sets another separator for the calling thread for the scope's lifetime.
    class SeparatorScope
    {
    public:
        explicit SeparatorScope(char separator);
        ~SeparatorScope();
        SeparatorScope(const SeparatorScope&) = delete;
        SeparatorScope& operator=(const SeparatorScope&) = delete;

    private:
        char m_previous;
    };

    CEMCString() = default;
    CEMCString(const CEMCString&) = default;
    CEMCString(const CString& s) : CString(s) {}
    CEMCString(const char* s) : CString(s) {}
    CEMCString(const unsigned char* s) : CString(s) {}
    CEMCString(const std::string& s) : CString(s) {}
    CEMCString(const unsigned short* wide) : CString(utf8::FromUtf16(wide)) {}
    CEMCString(char ch, int n) : CString(ch, n) {}
    CEMCString(const char* p, int n) : CString(p, n) {}
    explicit CEMCString(int value);
    explicit CEMCString(unsigned int value);
    explicit CEMCString(double value);
    explicit CEMCString(float value);
    CEMCString(double value, int precision);
    CEMCString(float value, int precision);
    ~CEMCString() = default;

    CEMCString& operator=(const CEMCString&) = default;
    CEMCString& operator=(const CString& s)
    {
        CString::operator=(s);
        return *this;
    }
    CEMCString& operator=(const char* s)
    {
        CString::operator=(CString(s));
        return *this;
    }

    // Whole-text conversions
    double Double() const;
    float Float() const { return static_cast<float>(Double()); }
    int Int() const { return static_cast<int>(Long()); }
    long Long() const;
    COleDateTime Date() const { return COleDateTime(); }

    // Elements
    static char SetSeparator(char separator);
    static char GetSeparator();
    CEMCString Elements(int first, int last) const;
    CEMCString Element(int i) const { return Elements(i, i); }
    CEMCString GetString(int i) const { return Elements(i, i); }
    CEMCString operator()(int i) const { return Elements(i, i); }
    CEMCString operator()(int first, int last) const { return Elements(first, last); }
    double GetDouble(int i) const { return Element(i).Double(); }
    float GetFloat(int i) const { return Element(i).Float(); }
    int GetInt(int i) const { return Element(i).Int(); }
    long GetLong(int i) const { return Element(i).Long(); }
    COleDateTime GetDate(int i) const { return Element(i).Date(); }
    int ElementIndex(const CEMCString& text) const;
    CEMCString SetElement(int i, const CEMCString& text) const;
    CEMCString SetElement(int i, double value) const;
    CEMCString SetElement(int i, float value) const;
    CEMCString SetElement(int i, int value) const;
    CEMCString SetElement(int i, long value) const;
    CEMCString SetElement(int i, unsigned int value) const;
    CEMCString SetElement(int i, unsigned short value) const;
    CEMCString SetElement(int i, char value) const;

    // Counting and searching
    int Count(char c) const;
    int Occurrences(char c) const { return Count(c); }
    int Count(const CEMCString& text) const;
    int NCFind(const CEMCString& text) const;
    int NCFind(char c) const;
    bool IsBlank() const;

    // Editing
    CEMCString Upper() const
    {
        CEMCString s(*this);
        s.MakeUpper();
        return s;
    }
    CEMCString Lower() const
    {
        CEMCString s(*this);
        s.MakeLower();
        return s;
    }
    CEMCString Trim()
    {
        TrimLeft();
        TrimRight();
        return *this;
    }
    CEMCString& Trim(int trimFlags);
    CString operator--()
    {
        if (!IsEmpty())
            str().pop_back();
        return *this;
    }
    void InsertAt(int pos, const char* text) { CString::Insert(pos, text); }
    void InsertAt(int pos, char c) { CString::Insert(pos, c); }
    void DeleteAt(int pos, int n) { CString::Delete(pos, n); }
    void Prepend(const char* text) { CString::Insert(0, text); }

    // In place: every occurrence of from becomes to, in one left-to-right
    // pass that resumes after each inserted text; an empty from does nothing.
    void Replace(const CEMCString& from, const CEMCString& to);
    // A copy with the first occurrence of oldText replaced by newText.
    CEMCString Replace(const CEMCString& newText, const CEMCString& oldText) const;
    CEMCString Replace(const CEMCString& text, int first, int last) const;
    CEMCString Insert(const CEMCString& text, int pos) const;
    CEMCString Remove(const CEMCString& text) const;
    CEMCString Remove(char c) const;
    CEMCString Remove(int first, int last) const;
    CEMCString RemoveAll(char c) const;
    CEMCString RemoveAll(const CEMCString& text) const;
    CEMCString NCRemove(const CEMCString& text) const;
    CEMCString NCRemove(char c) const;
    CEMCString Fill(int width) const;
    void RightJustify(int width, char fill);
    // Appends text quoted: in double quotes unless it holds one, else in
    // single quotes unless it holds one, else in double quotes with each
    // embedded double quote doubled.
    void QuoteAppend(const CString& text);

    // Clipboard (plain text)
    bool SetClipboardData() const;
    bool GetClipboardData();

    // Loads the program's text numbered id; false (text unchanged) when unknown.
    bool LoadString(unsigned int id, const void* module = nullptr);
};
