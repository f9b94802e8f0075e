// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The live reply decoded as a value: no port, no window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "link/LiveReading.h"
#include "link/Protocol.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A live reply with the given raw lambdas, warm-up byte and supply-voltage byte.
Bytes Reply(std::array<std::uint16_t, 4> raws, std::uint8_t warmup, std::uint8_t volts)
{
    // The same 17-byte layout as a live reply, with a correct checksum over the first 16 bytes.
    Bytes r{0xC0, 0x11, 0x26};
    for (const std::uint16_t raw : raws) {
        r.push_back(static_cast<std::uint8_t>(raw >> 8));
        r.push_back(static_cast<std::uint8_t>(raw & 0xFF));
    }
    r.insert(r.end(), {0x00, warmup, 0x00, 0x00, volts});
    r.push_back(protocol::Checksum(r));
    return r;
}

// Copies the reply with one byte replaced. at throws if offset is past the end.
Bytes With(Bytes bytes, size_t offset, std::uint8_t value)
{
    bytes.at(offset) = value;
    return bytes;
}

Bytes Append(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

struct DecodeCase {
    const char* name;
    Bytes received;
    // Either the reading the bytes must decode to, or the fault they must be rejected with.
    std::variant<LiveReading, LiveReplyFault> expected;
};

class DecodeLiveReplyTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeLiveReplyTest, DecodesOrSaysWhyNot)
{
    const auto got = DecodeLiveReply(GetParam().received);
    if (const auto* fault = std::get_if<LiveReplyFault>(&GetParam().expected)) {
        ASSERT_TRUE(std::holds_alternative<LiveReplyFault>(got));
        EXPECT_EQ(std::get<LiveReplyFault>(got), *fault);
        return;
    }
    // On failure, prints the fault number that was returned instead of a reading.
    ASSERT_TRUE(std::holds_alternative<LiveReading>(got)) << static_cast<int>(std::get<LiveReplyFault>(got));
    EXPECT_EQ(std::get<LiveReading>(got), std::get<LiveReading>(GetParam().expected));
}

const Bytes kValid = Reply({1000, 650, 1350, 65535}, 0, 0xCC);
// Lambdas raw / 1000. Volts come from byte 0xCC (204). The last field is false because the warm-up
// byte is 0.
const LiveReading kValidReading{{1.0f, 0.65f, 1.35f, 65.535f}, static_cast<float>(12.799997952L), false};

INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeLiveReplyTest,
    testing::Values(
        DecodeCase{"Valid", kValid, kValidReading},
        // Bytes after a whole reply (a second one cut short by the buffer) do not count.
        DecodeCase{"TrailingBytesIgnored", Append(kValid, {0xC0, 0x11}), kValidReading},
        DecodeCase{"ZeroAndTopOfRange", Reply({0, 1, 10000, 65535}, 0, 0),
                   LiveReading{{0.0f, 0.001f, 10.0f, 65.535f}, 0.0f, false}},
        DecodeCase{"WarmupByteOne", Reply({700, 800, 900, 1100}, 1, 255),
                   LiveReading{{0.7f, 0.8f, 0.9f, 1.1f}, static_cast<float>(15.99999744L), true}},
        DecodeCase{"WarmupByteTwoIsAReading", Reply({900, 900, 900, 900}, 2, 200),
                   LiveReading{{0.9f, 0.9f, 0.9f, 0.9f}, static_cast<float>(200 * 0.01960784L * 3.2L), false}},
        DecodeCase{"Empty", Bytes{}, LiveReplyFault::Short},
        DecodeCase{"OneByteShort", Bytes(kValid.begin(), kValid.end() - 1), LiveReplyFault::Short},
        DecodeCase{"WrongStartByte", With(kValid, 0, 0xC1), LiveReplyFault::NotLive},
        DecodeCase{"WrongLength", With(kValid, 1, 0x12), LiveReplyFault::NotLive},
        DecodeCase{"VersionReplyCommand", With(kValid, 2, 0x24), LiveReplyFault::NotLive},
        DecodeCase{"WrongChecksum", With(kValid, 16, static_cast<std::uint8_t>(kValid[16] ^ 1)),
                   LiveReplyFault::Checksum},
        DecodeCase{"CorruptDataByte", With(kValid, 5, 0x00), LiveReplyFault::Checksum}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

}  // namespace
