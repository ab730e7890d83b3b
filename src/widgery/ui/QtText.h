#pragma once
// Texts between the system's strings (UTF-8) and Qt's.

#include "platform/String.h"

#include <QString>

inline QString ToQString(const CString& s)
{
    return QString::fromUtf8(s.c_str(), s.GetLength());
}

inline CString FromQString(const QString& s)
{
    return CString(s.toUtf8().toStdString());
}
