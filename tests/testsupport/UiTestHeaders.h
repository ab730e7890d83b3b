#pragma once
// The headers that the user-interface test programs read in nearly every
// batch of their sources, from outside the project (GoogleTest, the Qt
// widgets they drive, the standard library), precompiled once for all of
// them (tests/testsupport/CMakeLists.txt): with the sanitizers' code
// generation the parse of these headers is a quarter of a mid-sized batch's
// compile. The project's own headers are left out, so that a change in one
// of them compiles again only the batches that read it; but for the one
// every test program reads first (the paths of emi_test_paths), which a
// precompiled header must come before.

#include "testsupport/BuildPath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
