#pragma once
// Delivers the message layer's messages for the user-interface thread from
// Qt's event loop: whenever a message for a target of that thread arrives,
// an event is queued to the application object, and its handler delivers
// what is pending. Modal dialogs run Qt's loop too, so messages keep flowing
// while one is open.

namespace qt_message_pump
{
// Call once on the user-interface thread after the QApplication exists.
void Install();
// Stops scheduling deliveries (before the QApplication goes).
void Uninstall();
} // namespace qt_message_pump
