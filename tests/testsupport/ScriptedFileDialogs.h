#pragma once
// File, print, page-setup and string-selection dialogs that answer from a
// script and record what they were asked, installed for the program while
// the object lives (the modal dialogs of the file and output commands).
// Header-only; user-interface thread only.

#include "mainapp/IFileDialogs.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

#include <deque>
#include <optional>
#include <string>
#include <vector>

class ScriptedFileDialogs : public IFileDialogs
{
public:
    ScriptedFileDialogs() { InstallFileDialogs(this); }
    ~ScriptedFileDialogs() override { InstallFileDialogs(nullptr); }

    // Each file dialog takes the next answer: a path, or nothing for Cancel.
    bool bAskFile(const FILE_DIALOG& dialog, CString& path) override
    {
        m_asked.push_back(dialog);
        std::optional<std::string> answer;
        if (!m_files.empty())
        {
            answer = m_files.front();
            m_files.pop_front();
        }
        if (!answer)
            return false;
        path = *answer;
        return true;
    }
    // Prints into m_pdf, or Cancel when it is empty.
    bool bAskPrinter(QPrinter& printer) override
    {
        if (m_pdf.empty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_pdf));
        return true;
    }
    // Sets the printer's margins to m_pageMarginsMm, or Cancel without them.
    bool bAskPageSetup(QPrinter& printer, QWidget*) override
    {
        if (!m_pageMarginsMm)
            return false;
        printer.setPageMargins(*m_pageMarginsMm, QPageLayout::Millimeter);
        return true;
    }
    // Records the list; ticks m_ticks by index (everything when empty);
    // Cancel when m_bSelectOk is false.
    bool bSelectStrings(QWidget*, const CString& caption, const CString&,
                        std::vector<CString>& items, std::vector<bool>* pChecks) override
    {
        m_selectCaptions.push_back(caption.str());
        m_listed.clear();
        for (const CString& item : items)
            m_listed.push_back(item.str());
        if (!m_bSelectOk)
            return false;
        std::vector<bool> ticks = m_ticks.empty() ? std::vector<bool>(items.size(), true) : m_ticks;
        ticks.resize(items.size(), false);
        if (pChecks)
            *pChecks = ticks;
        else
        {
            std::vector<CString> kept;
            for (size_t i = 0; i < items.size(); ++i)
                if (ticks[i])
                    kept.push_back(items[i]);
            items = kept;
        }
        return true;
    }

    std::deque<std::optional<std::string>> m_files;
    std::vector<FILE_DIALOG> m_asked;
    std::string m_pdf;
    std::optional<QMarginsF> m_pageMarginsMm;
    bool m_bSelectOk = true;
    std::vector<bool> m_ticks;
    std::vector<std::string> m_selectCaptions;
    std::vector<std::string> m_listed;
};
