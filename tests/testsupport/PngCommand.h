#pragma once
// Shared step of the picture commands (the *_png programs that draw a window
// offscreen for a developer to look at): writing a widget as a PNG file.

class QString;
class QWidget;

namespace png_command
{
// Lets pending events run (layout, paint), renders the widget and writes it
// to file as PNG. False, after a message naming the file on stderr, when the
// picture could not be written.
bool bWrite(QWidget& widget, const QString& file);
} // namespace png_command
