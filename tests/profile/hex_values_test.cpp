// Hex and scrambled byte blocks through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kwendel.h"
#include "profile_file.h"
#include "test_support.h"

namespace {

using kwtest::ProfileFile;

// Writes byte blocks to a temporary ini file through the hex and scrambled exports, then checks
// the stored text, the bytes read back and the bytes past the size the caller gave. The plain hex
// calls are also judged by their return values, the scrambled ones by the buffers and files they
// leave. Buffers are mostly filled with a sentinel first, so a byte that a reader left alone can
// be told from one it zeroed. The helper here repeats the two byte transforms, an XOR and then an
// addition modulo 256, so that a scrambled entry read as plain hex can be compared with its source
// block.
std::uint8_t scramble(std::uint8_t b, int which) {
  return which == 1 ? static_cast<std::uint8_t>((b ^ KW_SCRAMBLE1_XOR) + KW_SCRAMBLE1_ADD)
                    : static_cast<std::uint8_t>((b ^ KW_SCRAMBLE2_XOR) + KW_SCRAMBLE2_ADD);
}

TEST_F(ProfileFile, PlainHexBlocks) {
  const std::uint8_t bytes[] = {0x00, 0x7F, 0xFF};
  ASSERT_EQ(KW_ini_WriteHex_Ex(arg().c_str(), "blk", bytes, 3), 1);
  EXPECT_EQ(read("Main", "blk"), "007FFF");
  // Each row gives the size asked for, the count returned and the buffer expected. With three
  // bytes stored, size 2 returns 2 and cuts the block, while size 8 returns 3 and zeroes the other
  // five bytes.
  const struct {
    uint32_t size;
    int32_t result;
    std::vector<std::uint8_t> bytes;
  } reads[] = {
      {3, 3, {0x00, 0x7F, 0xFF}}, {2, 2, {0x00, 0x7F}}, {8, 3, {0x00, 0x7F, 0xFF, 0, 0, 0, 0, 0}}};
  for (const auto &r : reads) {
    // Ten bytes leave at least two sentinels beyond the largest size, 8, so a write past the
    // caller's size shows up.
    auto out = kwtest::sentinel_bytes(10);
    EXPECT_EQ(KW_ini_ReadHex_Ex(arg().c_str(), "blk", out.data(), r.size), r.result);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + r.size), r.bytes);
    EXPECT_TRUE(kwtest::untouched_from(out.data(), r.size, out.size()));
  }
  // Stored directly as text, because the hex writer produces neither lower-case digits nor an odd
  // number of them.
  KW_WriteIniString_Ex(arg().c_str(), "low", "7f");
  KW_WriteIniString_Ex(arg().c_str(), "odd", "ABC");
  std::uint8_t out[4] = {};
  EXPECT_EQ(KW_ini_ReadHex_Ex(arg().c_str(), "low", out, 4), 1);
  EXPECT_EQ(out[0], 0x7F);
  // Only whole pairs of digits count: "ABC" gives the single byte 0xAB and the last C is dropped.
  EXPECT_EQ(KW_ini_ReadHex_Ex(arg().c_str(), "odd", out, 4), 1);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(out[1], 0);
}

TEST_F(ProfileFile, PlainHexRefusals) {
  std::vector<std::uint8_t> big(32768, 1);
  // Sizes 0 and 32768 are both refused before anything reaches the disk, so the file must not
  // exist yet. This check has to come before the write below that creates it.
  EXPECT_EQ(KW_ini_WriteHex_Ex(arg().c_str(), "blk", big.data(), 0), 0);
  EXPECT_EQ(KW_ini_WriteHex_Ex(arg().c_str(), "blk", big.data(), 32768), 0);
  EXPECT_FALSE(kwtest::file_exists(file.path()));
  // A size of -1 is not refused like 0: it reports success and stores the key with an empty value.
  EXPECT_EQ(KW_ini_WriteHex_Ex(arg().c_str(), "blk", big.data(), -1), 1);
  EXPECT_NE(kwtest::read_file(file.path()).find("blk=\r\n"), std::string::npos);
  // A read of size 0 must leave all four sentinels alone, which is why the same buffer can serve
  // the next check, where a refused key clears it.
  auto out = kwtest::sentinel_bytes(4);
  EXPECT_EQ(KW_ini_ReadHex_Ex(arg().c_str(), "blk", out.data(), 0), 0);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 4));
  EXPECT_EQ(KW_ini_ReadHex_Ex(arg().c_str(), "b", out.data(), 4), 0);  // refused, but zeroed first
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), std::vector<std::uint8_t>(4, 0));
}

// A write that stores nothing says so: a folder that does not exist, and a
// folder where the file should be.
TEST_F(ProfileFile, HexWriterReportsAFailedWrite) {
  const std::uint8_t bytes[] = {1, 2, 3};
  // The temporary file's own name is part of the folder name, which keeps it from matching a real
  // folder.
  const std::string missing = "no_such_folder_" + file.name() + "/x.ini|Main";
  EXPECT_EQ(KW_ini_WriteHex_Ex(missing.c_str(), "blk", bytes, 3), 0);
  std::error_code error;
  // A directory under the ini file's name makes the path impossible to open as a file for writing.
  ASSERT_TRUE(std::filesystem::create_directory(file.path(), error));
  EXPECT_EQ(KW_ini_WriteHex_Ex(arg().c_str(), "blk", bytes, 3), 0);
  // Once the directory is gone the same call succeeds, which shows that the directory caused the
  // failure and not the arguments.
  std::filesystem::remove(file.path(), error);
  EXPECT_EQ(KW_ini_WriteHex_Ex(arg().c_str(), "blk", bytes, 3), 1);
}

TEST_F(ProfileFile, ScrambledBlocksRoundTrip) {
  // The fixed seed gives the same blocks on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  // Wine's profile code fails on values of 32,767 characters or more (Windows
  // takes them), so under Wine the largest block is the one of 32,766 digits.
  const std::size_t largest = kwtest::on_windows() ? 16383 : 32767;
  // Each byte takes two digits, so 16383 bytes make 32,766 digits and 32767 bytes make 65,534.
  for (std::size_t n :
       {std::size_t{1}, std::size_t{2}, std::size_t{17}, std::size_t{1000}, largest}) {
    std::vector<std::uint8_t> block(n);
    for (auto &b : block) b = static_cast<std::uint8_t>(rng());
    KW_WriteIniEnc_Ex(arg().c_str(), "first", block.data(), static_cast<int32_t>(n));
    KW_WriteIniEnc_ExB3A7(arg().c_str(), "second", block.data(), static_cast<int32_t>(n));
    KW_ini_WriteHex_Ex(arg().c_str(), "plain", block.data(), static_cast<int32_t>(n));
    // Four spare bytes past the block: the first read asks for n + 2, so two of them must become
    // zero and the one after must keep its sentinel.
    std::vector<std::uint8_t> back(n + 4, kwtest::kSentinel);
    KW_ReadIniEnc_Ex(arg().c_str(), "first", back.data(), static_cast<int32_t>(n + 2));
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + n), block) << n;
    EXPECT_EQ(back[n], 0);
    EXPECT_EQ(back[n + 1], 0);
    EXPECT_EQ(back[n + 2], kwtest::kSentinel);
    // Refilled before each further read, so the bytes left by the previous reader cannot make this
    // one pass.
    std::fill(back.begin(), back.end(), kwtest::kSentinel);
    KW_ReadIniEnc_ExB3A7(arg().c_str(), "second", back.data(), static_cast<int32_t>(n));
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + n), block) << n;
    KW_WriteIniEnc(arg().c_str(), "third", block.data(), static_cast<int32_t>(n));
    std::fill(back.begin(), back.end(), kwtest::kSentinel);
    KW_ReadIniEnc(arg().c_str(), "third", back.data(), static_cast<int32_t>(n));
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + n), block) << n;
    EXPECT_EQ(back[n], kwtest::kSentinel);
    std::vector<std::uint8_t> plain(n);
    KW_ini_ReadHex_Ex(arg().c_str(), "plain", plain.data(), static_cast<uint32_t>(n));
    EXPECT_EQ(plain, block);
    // Reading the scrambled entries with the plain hex reader shows the bytes as stored. The first
    // byte is checked for one transform and the last byte for the other.
    KW_ini_ReadHex_Ex(arg().c_str(), "first", plain.data(), static_cast<uint32_t>(n));
    EXPECT_EQ(plain[0], scramble(block[0], 1));
    KW_ini_ReadHex_Ex(arg().c_str(), "second", plain.data(), static_cast<uint32_t>(n));
    EXPECT_EQ(plain[n - 1], scramble(block[n - 1], 2));
  }
}

TEST_F(ProfileFile, ScrambledCounts) {
  const std::uint8_t bytes[] = {1, 2, 3};
  // A count of 0 stores an empty value here, whereas the plain hex writer refuses it.
  KW_WriteIniEnc_Ex(arg().c_str(), "empty", bytes, 0);
  EXPECT_NE(kwtest::read_file(file.path()).find("empty=\r\n"), std::string::npos);
  std::vector<std::uint8_t> big(40000, 9);
  // One writer gets 32768, a single byte over the limit, and the other 40000; neither may store
  // the key.
  KW_WriteIniEnc_Ex(arg().c_str(), "huge", big.data(), 32768);
  KW_WriteIniEnc_ExB3A7(arg().c_str(), "huge", big.data(), 40000);
  EXPECT_EQ(read("Main", "huge"), "") << "a block above 32,767 bytes is refused";
  KW_WriteIniEnc_ExB3A7(arg().c_str(), "blk", bytes, 3);
  // This buffer is shared by the checks that follow and must keep its sentinels through each of
  // them, so the one call that zeroes it comes last.
  auto out = kwtest::sentinel_bytes(4);
  KW_ReadIniEnc_ExB3A7(arg().c_str(), "blk", out.data(), 0);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 4));
  KW_ReadIniEnc_Ex(arg().c_str(), "blk", out.data(), 0);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 4));
  for (auto reader : {KW_ReadIniEnc_Ex, KW_ReadIniEnc_ExB3A7, KW_ReadIniEnc}) {
    reader(arg().c_str(), "blk", out.data(), -5);
    EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 4));
  }
  KW_ReadIniEnc_Ex(arg().c_str(), "b", out.data(), 4);  // refused: untouched
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 4));
  KW_ReadIniEnc(arg().c_str(), "b", out.data(), 4);  // refused, but zeroed first
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), std::vector<std::uint8_t>(4, 0));
}

TEST_F(ProfileFile, LockInfoForPlainSections) {
  kwtest::TempFile lockinfo("LockInfo.dll");
  kwtest::TempFile dflt(kwtest::unique_name("default"));
  // The default path points at a file of its own, so a block that went there instead of to
  // LockInfo.dll would be noticed.
  ASSERT_EQ(KW_SetIniPath_Ex(dflt.name().c_str()), 1);
  const std::uint8_t bytes[] = {0xCA, 0xFE};
  KW_WriteIniEnc("Lic", "k", bytes, 2);  // no name checks for LockInfo.dll
  EXPECT_FALSE(kwtest::file_exists(dflt.path()));
  const std::string stored = kwtest::read_file(lockinfo.path());
  EXPECT_EQ(stored.find("[Lic]\r\nk="), 0u) << stored;
  // Asking for three bytes of a two-byte block must turn the last 9 into 0.
  std::uint8_t out[3] = {9, 9, 9};
  KW_ReadIniEnc("Lic", "k", out, 3);
  EXPECT_EQ(out[0], 0xCA);
  EXPECT_EQ(out[1], 0xFE);
  EXPECT_EQ(out[2], 0);
  KW_WriteIniEnc(arg().c_str(), "k", bytes, 2);  // file form: checked, refused
  EXPECT_FALSE(kwtest::file_exists(file.path()));
  // The same call with a two-character key passes the check that "k" just failed.
  KW_WriteIniEnc(arg().c_str(), "kk", bytes, 2);
  std::uint8_t again[2] = {};
  KW_ReadIniEnc(arg().c_str(), "kk", again, 2);
  EXPECT_EQ(again[1], 0xFE);
  char slots[300];
  std::memset(slots, 'Z', sizeof slots);
  // This listing takes no file name and finds "Lic", the section written to LockInfo.dll above.
  EXPECT_EQ(KW_GetSections(slots, "L"), 1);
  EXPECT_STREQ(slots, "Lic");
}

}  // namespace
