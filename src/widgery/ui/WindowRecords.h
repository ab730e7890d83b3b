#pragma once
// Messages and records that the controls of the user-interface libraries
// exchange with their owners through the message layer (platform/Messages.h):
// commands, notifications, command-state queries and the character and
// paragraph formats of the rich-text controls. Records sent with a message
// live on the sender's stack for the duration of the send.
//
// Owners are message targets (platform/MessageTarget.h); a widget that owns
// controls derives from CMessageTarget as well. Everything here runs on the
// user-interface thread.

#include "platform/Messages.h"
#include "platform/String.h"

#include <cstdint>

class QWidget;

// A command chosen on a toolbar button or menu: wParam the command id.
inline constexpr UINT WM_COMMAND = 0x0111;
// A notification: wParam the control id, lParam an NMHDR (or a record that
// begins with one).
inline constexpr UINT WM_NOTIFY = 0x004E;
// The state of one command: lParam a CCmdUI that the owner fills; 0 when the
// owner does not know the command.
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

// Notification codes.
inline constexpr int NM_RETURN = -4;
inline constexpr int TBN_QUERYINSERT = -706;
inline constexpr int TBN_QUERYDELETE = -707;

// The header of every notification.
struct NMHDR
{
    QWidget* hwndFrom = nullptr;
    UINT idFrom = 0;
    int code = 0;
};

// TBN_QUERYDELETE and TBN_QUERYINSERT: whether the user may remove the
// button at iItem, or insert one there (answer non-zero to allow).
struct TBNOTIFY
{
    NMHDR hdr;
    int iItem = -1;
    UINT idCommand = 0;
    bool bSeparator = false;
    // The button's text (removal queries).
    CString sText;
};

// The state of a command as its owner decides it.
struct CCmdUI
{
    UINT nID = 0;
    bool bEnabled = true;
    bool bChecked = false;
};

// Character format: which members are valid (dwMask), effects, height in
// twips, text colour 0x00BBGGRR and face name.
inline constexpr std::uint32_t CFM_BOLD = 0x00000001;
inline constexpr std::uint32_t CFM_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFM_CHARSET = 0x08000000;
inline constexpr std::uint32_t CFM_FACE = 0x20000000;
inline constexpr std::uint32_t CFM_COLOR = 0x40000000;
inline constexpr std::uint32_t CFM_SIZE = 0x80000000;
inline constexpr std::uint32_t CFM_ALL =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE;

inline constexpr std::uint32_t CFE_BOLD = 0x00000001;
inline constexpr std::uint32_t CFE_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMAT
{
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    long yHeight = 0;
    std::uint32_t crTextColor = 0;
    // At most 31 characters (never a split character).
    CString szFaceName;
};

// WM_SET_CHARFORMAT and WM_GET_CHARFORMAT: a notification header followed by
// the character format.
struct CHARHDR
{
    NMHDR hdr;
    CHARFORMAT cf;
};

// Paragraph format: numbering and alignment, and the indents in twips as the
// platform counts them (the start indent of the first line, the offset of
// the following lines from it).
inline constexpr std::uint32_t PFM_STARTINDENT = 0x00000001;
inline constexpr std::uint32_t PFM_OFFSET = 0x00000004;
inline constexpr std::uint32_t PFM_ALIGNMENT = 0x00000008;
inline constexpr std::uint32_t PFM_NUMBERING = 0x00000020;
inline constexpr unsigned short PFN_BULLET = 1;

struct PARAFORMAT
{
    std::uint32_t dwMask = 0;
    unsigned short wNumbering = 0;
    long dxStartIndent = 0;
    long dxOffset = 0;
    unsigned short wAlignment = 1; // 1 left, 2 right, 3 centre
};
