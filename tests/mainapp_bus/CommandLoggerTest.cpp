// The command logger is asked to quit through its bus name: nothing is sent
// when no logger runs, and a fake logger owning the name receives Quit.

#include "mainapp/CommandLogger.h"

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <future>

TEST(CommandLogger, NothingIsSentWithoutALogger)
{
    auto connection = sdbus::createSessionBusConnection();
    EXPECT_FALSE(command_logger::bAskToQuit(*connection));
}

TEST(CommandLogger, ALoggerOwningTheNameIsToldToQuit)
{
    std::promise<void> quit;
    auto logger = sdbus::createSessionBusConnection();
    auto object = sdbus::createObject(*logger, command_logger::OBJECT_PATH);
    object->registerMethod("Quit")
        .onInterface(command_logger::INTERFACE)
        .implementedAs([&quit] { quit.set_value(); })
        .withNoReply();
    object->finishRegistration();
    logger->requestName(command_logger::BUS_NAME);
    logger->enterEventLoopAsync();

    command_logger::AskToQuit();
    EXPECT_EQ(quit.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    logger->leaveEventLoop();
}
