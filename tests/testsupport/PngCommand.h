#pragma once
// Shared steps of the picture commands (the *_png programs that draw a window
// offscreen for a developer to look at): the start-up every one of them makes
// (argument count, offscreen application, English texts) around the command's
// own drawing step, and writing a widget as a PNG file.

#include <QSize>

#include <functional>

class QString;
class QWidget;

namespace png_command
{
// How a command is called: the arguments it names in its usage line, and
// the fewest and most it takes after the program name (0 as most: no limit).
struct Usage
{
    const char* args;
    int fewest;
    int most;
};

// Runs a picture command: with a wrong argument count prints the usage line
// on stderr and returns 2; otherwise makes an offscreen application, reads
// the English texts (1, after a message, when they cannot be read) and
// returns what draw returns (0 when all pictures were written).
int Run(int argc, char** argv, const Usage& usage,
        const std::function<int(int argc, char** argv)>& draw);

// The picture size of the "<file.png> [width height]" commands: the width
// and height arguments when both are given, fallback otherwise.
QSize SizeArgs(int argc, char** argv, QSize fallback);

// Lets pending events run (layout, paint), renders the widget with the tool
// tips that float over it and writes it to file as PNG. False, after a message naming the file on
// stderr, when the picture could not be written.
bool bWrite(QWidget& widget, const QString& file);
} // namespace png_command
