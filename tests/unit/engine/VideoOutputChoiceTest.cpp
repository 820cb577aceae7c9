#include "QtPrinters.h"

#include "engine/VideoOutputChoice.h"

#include <gtest/gtest.h>

namespace {

using namespace VideoOutputChoice;

TEST(VideoOutputChoice, FollowsTheDisplaysOpenGlUnlessTheSettingSays)
{
    struct Row {
        const char *what;
        const char *setting;
        DisplayFacts facts;
        Output expected;
    };
    const DisplayFacts software{.reachable = true};
    const DisplayFacts mesaHardware{.reachable = true, .dri3 = true, .dri2 = true};
    const DisplayFacts olderHardware{.reachable = true, .dri2 = true};
    const DisplayFacts nvidia{.reachable = true, .nvidiaGlx = true};
    const Row rows[] = {
        {"Xvfb, VNC or a VM without GPU", "", software, Output::X11},
        {"Mesa on a GPU", "auto", mesaHardware, Output::OpenGl},
        {"an older Mesa driver", "AUTO", olderHardware, Output::OpenGl},
        {"NVIDIA's driver", nullptr, nvidia, Output::OpenGl},
        {"no display to ask", "", DisplayFacts{}, Output::X11},
        {"asked for OpenGL on software", "gl", software, Output::OpenGl},
        {"asked for OpenGL by its long name", " opengl ", software, Output::OpenGl},
        {"asked for X11 on a GPU", "x11", mesaHardware, Output::X11},
    };
    for (const Row &row : rows) {
        const std::optional<Setting> setting = parseSetting(QString::fromLatin1(row.setting));
        ASSERT_TRUE(setting) << row.what;
        const Choice choice = choose(*setting, row.facts);
        EXPECT_EQ(choice.output, row.expected) << row.what;
        EXPECT_FALSE(choice.reason.isEmpty()) << row.what;
    }
    EXPECT_FALSE(parseSetting(QStringLiteral("vulkan")));
    EXPECT_EQ(libvlcOptions(Output::X11), (QStringList{"--gl=none", "--gles2=none"}));
    EXPECT_TRUE(libvlcOptions(Output::OpenGl).isEmpty());
    EXPECT_EQ(mediaOptions(Output::X11), (QStringList{":avcodec-hw=none"}));
    EXPECT_TRUE(mediaOptions(Output::OpenGl).isEmpty());
}

} // namespace
