#pragma once
// Looking into the PDF files that the printing tests write.

#include <QByteArray>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The drawing commands of every page of a PDF file that Qt wrote (one
// deflated content stream a page).
inline std::vector<std::string> pdfPageContents(const std::string& pdf)
{
    std::vector<std::string> pages;
    for (size_t at = pdf.find("/FlateDecode\n>>\nstream\n"); at != std::string::npos;
         at = pdf.find("/FlateDecode\n>>\nstream\n", at + 1))
    {
        const size_t begin = at + std::strlen("/FlateDecode\n>>\nstream\n");
        const size_t end = pdf.find("endstream", begin);
        // qUncompress wants the expected size first; 16 MB is plenty.
        const QByteArray deflated = QByteArray("\x01\x00\x00\x00", 4) +
                                    QByteArray::fromStdString(pdf.substr(begin, end - begin));
        const QByteArray content = qUncompress(deflated);
        if (content.contains(" Tj"))
            pages.push_back(content.toStdString());
    }
    return pages;
}
