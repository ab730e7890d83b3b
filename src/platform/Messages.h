#pragma once
// Message numbers and parameter types of the message layer.
//
// Libraries and the user interface talk to each other by numbered messages
// (see platform/MessageTarget.h and platform/MessageQueue.h). The numbers are
// the system's own and are kept as they are: views, the main window, the
// test-run worker and the command logger all rely on them.

#include <cstdint>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Ends a message loop; a worker's queue reports it whatever range it asks for.
inline constexpr UINT WM_QUIT = 0x0012;

// A window ends (wParam of WM_PARENTNOTIFY), is asked to close, and tells its
// parent that it ends (wParam WM_DESTROY, lParam the window).
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;

// Outlook bar notification to its owner (wParam 1 item clicked, 5 folder changed).
inline constexpr UINT WM_OUTBAR_NOTIFY = 1025;

// Colour picker notifications to the picker's owner.
inline constexpr UINT WM_COLOUR_SELCHANGE = 2025;
inline constexpr UINT WM_COLOUR_DROPDOWN = 2026;
inline constexpr UINT WM_COLOUR_CLOSEUP = 2027;
inline constexpr UINT WM_COLOUR_SELENDOK = 2028;
inline constexpr UINT WM_COLOUR_SELENDCANCEL = 2029;

// Thread messages of the asset-event thread.
inline constexpr UINT WM_ACP_CONNECT = 2049;
inline constexpr UINT WM_ACP_DISCONNECT = 2050;

// Format bar to its owner.
inline constexpr UINT WM_SET_CHARFORMAT = 32868;
inline constexpr UINT WM_GET_CHARFORMAT = 32869;

// A numeric edit box tells its parent about Enter with this number plus its
// own control id.
inline constexpr UINT WM_NUMERIC_EDIT_ENTER = 0x8000;

// Signal list to its views.
inline constexpr UINT WM_INSERT_SIGNAL = 35001;
inline constexpr UINT WM_INSERT_COL_SIGNALS = 35002;
inline constexpr UINT WM_GET_VIEWED_SIGNALS = 35004;
inline constexpr UINT WM_GET_SELECTED_SIGNALS = 35005;
inline constexpr UINT WM_UPDATE_SIGNAL = 35006;
inline constexpr UINT WM_UPDATE_COL_SIGNALS = 35007;
inline constexpr UINT WM_REMOVE_SIGNALS = 35010;
inline constexpr UINT WM_REDISPLAY_SIGNALS = 35011;
inline constexpr UINT WM_GET_SIGNALS_FROM_RANGE = 35012;

// Run control: thread messages from the user interface to the test-run worker.
inline constexpr UINT WM_PROCESS_START = 35030;
inline constexpr UINT WM_PROCESS_PAUSE = 35031;
inline constexpr UINT WM_PROCESS_STOP = 35033;

// Status and prompts of a running test.
inline constexpr UINT WM_TEST_STATUS = 35034;
inline constexpr UINT WM_PROMPT_CONTINUE = 35035;
inline constexpr UINT WM_SIGNAL_MEASUREMENT_PROMPT = 35036;
inline constexpr UINT WM_OK_SKIP_PROMPT = 35039;

// Tree nodes to their views.
inline constexpr UINT WM_TREENODE_ADDED = 35040;
inline constexpr UINT WM_TREENODE_DELETED = 35041;
inline constexpr UINT WM_TREENODE_MODIFIED = 35042;
inline constexpr UINT WM_TREENODE_RENAMED = 35043;

// Graph and list views, the main window and the test dialogs.
inline constexpr UINT WM_SHOW_TRACE = 35050;
inline constexpr UINT WM_APPLY_GRAPH_SETTINGS = 35051;
inline constexpr UINT WM_APPLY_LIST_SETTINGS = 35052;
inline constexpr UINT WM_TUNE_OPTION_CHANGED = 35053;
inline constexpr UINT WM_DEMOD_OPTION_CHANGED = 35054;
inline constexpr UINT WM_CAPTURE_FOR_REPORT = 35055;
inline constexpr UINT WM_GET_GRAPH_RTF = 35056;
inline constexpr UINT WM_GET_LIST_RTF = 35057;
inline constexpr UINT WM_CHANGE_OUTLOOK_FOLDER = 35058;
inline constexpr UINT WM_SHOW_TRACE_SYNC = 35059;
inline constexpr UINT WM_SETUP_SUMMARY_UPDATE = 35061;
inline constexpr UINT WM_ACTIVE_PATH_CHANGED = 35062;
inline constexpr UINT WM_TEST_DIALOG_CLOSED = 35063;
inline constexpr UINT WM_SET_HELP_VIEW = 35064;
inline constexpr UINT WM_SET_FRAME_TEXT = 35065;
inline constexpr UINT WM_SEND_LIMIT_AND_AMP_CORRECTION = 35066;
inline constexpr UINT WM_RECEIVER_LOCAL = 35067;
inline constexpr UINT WM_SIGNAL_UPDATED = 35068;
inline constexpr UINT WM_FRAME_NO_OP = 35069;
inline constexpr UINT WM_PROCESS_STATUS = 35070;
inline constexpr UINT WM_END_WAIT_CURSOR = 35071;
inline constexpr UINT WM_CREATE_TEST_DIALOG = 35072;
inline constexpr UINT WM_UNMEASURED_SIGNALS = 35080;
inline constexpr UINT WM_UPDATE_FREQ_UNITS = 35081;
inline constexpr UINT WM_UPDATE_AMP_UNITS = 35082;
inline constexpr UINT WM_SELECTED_ITEM_DROPPED = 35084;
inline constexpr UINT WM_TREENODE_ADD_COMMANDS_TO_MENU = 35090;
inline constexpr UINT WM_TREENODE_ENABLE_CHANGING = 35091;
inline constexpr UINT WM_TREENODE_NAME_CHANGING = 35092;
inline constexpr UINT WM_TREENODE_GET_ENABLE = 35093;
inline constexpr UINT WM_TREENODE_GET_VALID = 35094;
inline constexpr UINT WM_TREENODE_DBLCLK = 35095;
inline constexpr UINT WM_CONTINUE_COMPLETE = 35096;
inline constexpr UINT WM_PAUSE_COMPLETE = 35097;
inline constexpr UINT WM_INIT_TEST_BUTTONS = 35098;
inline constexpr UINT WM_TEST_DIALOG_PAUSE_BUTTONS_OFF = 35099;
inline constexpr UINT WM_TEST_DIALOG_CONTINUE = 35100;
inline constexpr UINT WM_INIT_PROMPT_BUTTONS = 35101;
inline constexpr UINT WM_TEST_DIALOG_ABORT = 35102;
inline constexpr UINT WM_GET_GRAPH_SETTINGS = 35103;
inline constexpr UINT WM_UPDATE_CMDUI_IDLE = 35104;
inline constexpr UINT WM_UPDATE_CMDUI_NOT_RUNNING = 35105;
// The text of the key that runs a command in the main window now (wParam the
// command id, lParam a CString the main window fills; left empty when no key
// of the table in use runs it), which the views' pop-up menus show.
inline constexpr UINT WM_GET_COMMAND_KEY = 35106;

// The outside command logger.
inline constexpr UINT WM_LOGGER_ATTACH = 36001;
inline constexpr UINT WM_LOGGER_QUERY_ENABLED = 36002;
