/*
 * Pins how a disc's path becomes a dvdnav address, with slashes kept and UTF-8 bytes
 * percent-encoded.
 */
#include "QtPrinters.h"
#include "engine/DvdAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(DvdAddress, EncodesEveryCharacterThatCouldChangeTheAddress)
{
    EXPECT_EQ(DvdAddress::engineAddress(QStringLiteral("/media/disc")), QByteArray("dvdnav:///media/disc"));
    // A literal %41 must come out as %2541, or decoding would turn it into A.
    EXPECT_EQ(DvdAddress::engineAddress(QStringLiteral("/tmp/a b#1:2%41?x")),
              QByteArray("dvdnav:///tmp/a%20b%231%3A2%2541%3Fx"));
    EXPECT_EQ(DvdAddress::engineAddress(QStringLiteral("/映画/ディスク.iso")),
              QByteArray("dvdnav:///%E6%98%A0%E7%94%BB/%E3%83%87%E3%82%A3%E3%82%B9%E3%82%AF.iso"));
}

} // namespace
