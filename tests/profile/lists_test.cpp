// Section-name slots and key records.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kwendel.h"
#include "test_support.h"

namespace {

// Checks the exports that list sections and keys, which fill a caller's buffer with fixed-size
// records and return how many they wrote. A section name takes a slot of 100 bytes; a key record
// takes 150, with the key at offset 0 and the value at offset 50. The helpers fill the buffer with
// 'Z' before the call, so that tests can see which bytes were left alone, and then turn the
// counted records into vectors. Most tests write a small ini file first and compare the lists in
// file order.
class ListFile : public ::testing::Test {
 protected:
  kwtest::TempFile file{kwtest::unique_name("lists")};
  // The listing call is given no capacity, so these twelve slots must cover the sections of any
  // test; the random test makes at most eight.
  std::vector<char> slots = std::vector<char>(100 * 12, 'Z');
  std::vector<std::string> list_sections(const char *prefix, uint16_t *count) {
    std::fill(slots.begin(), slots.end(), 'Z');
    *count = KW_GetSections_Ex2(file.name().c_str(), slots.data(), prefix);
    std::vector<std::string> names;
    // Each name is read up to its NUL, so this relies on the export ending the text inside its
    // slot.
    for (uint16_t k = 0; k < *count; ++k) names.emplace_back(&slots[100 * k]);
    return names;
  }
};

TEST_F(ListFile, PrefixMatch) {
  kwtest::write_file(file.path(), "[Dev1]\r\na=1\r\n[Device]\r\n[MyDev]\r\n[main]\r\n");
  uint16_t n = 0;
  EXPECT_EQ(list_sections("Dev", &n), (std::vector<std::string>{"Dev1", "Device"}));
  EXPECT_EQ(n, 2);
  // "Device" sits in slot 1 and takes six characters and a NUL, offsets 0 to 6, so offset 7 is the
  // first byte that must still be 'Z'.
  EXPECT_EQ(slots[100 + 7], 'Z') << "bytes after the NUL stay as they were";
  // The prefix is compared with case, so "dev" matches neither "Dev1" nor "Device".
  EXPECT_TRUE(list_sections("dev", &n).empty());
  EXPECT_EQ(list_sections("", &n), (std::vector<std::string>{"Dev1", "Device", "MyDev", "main"}));
}

TEST_F(ListFile, NoSectionsOrNoFile) {
  uint16_t n = 0;
  // With an empty prefix, a missing file still counts as one slot holding an empty name; a prefix
  // such as "x" gives a count of 0. Callers cannot take a count of 1 as proof of a section.
  EXPECT_EQ(list_sections("", &n), std::vector<std::string>{""});
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(list_sections("x", &n).empty());
  kwtest::write_file(file.path(), "k=1\r\n");
  EXPECT_EQ(list_sections("", &n), std::vector<std::string>{""});
}

TEST_F(ListFile, LongNamesAreCutInsideTheirSlot) {
  kwtest::write_file(file.path(), "[" + std::string(150, 'S') + "]\r\n[b]\r\n");
  uint16_t n = 0;
  const auto names = list_sections("", &n);
  ASSERT_EQ(n, 2);
  // A slot holds 99 characters and a NUL, so 150 are cut to 99 and "b" still starts at offset 100.
  EXPECT_EQ(names[0], std::string(99, 'S'));
  EXPECT_EQ(names[1], "b");
  // A file name of 97 characters gives 0, not the single empty slot that a missing file gives for
  // an empty prefix.
  EXPECT_EQ(KW_GetSections_Ex2(std::string(97, 'f').c_str(), slots.data(), ""), 0);
}

TEST_F(ListFile, DefaultPathList) {
  kwtest::write_file(file.path(), "[one]\r\n[two]\r\n");
  ASSERT_EQ(KW_SetIniPath_Ex(file.name().c_str()), 1);
  EXPECT_EQ(KW_GetSections_Ex(slots.data(), "t"), 1);
  EXPECT_STREQ(slots.data(), "two");
  // A null or an empty file name both stand for the default path set above.
  EXPECT_EQ(KW_GetSections_Ex2(nullptr, slots.data(), ""), 2);
  EXPECT_EQ(KW_GetSections_Ex2("", slots.data(), "o"), 1);
}

struct Record {
  std::string key, value;
  bool operator==(const Record &o) const { return key == o.key && value == o.value; }
};

// The buffer must hold at least 150 * max bytes, since max is the only limit the export is given.
std::vector<Record> list_keys(const std::string &arg, int32_t max, uint16_t *count,
                              std::vector<char> &out) {
  std::fill(out.begin(), out.end(), 'Z');
  *count = KW_GetAllKeys_Ex(arg.c_str(), out.data(), max);
  std::vector<Record> records;
  for (uint16_t k = 0; k < *count; ++k) {
    const char *r = &out[150 * k];
    // Offsets 49 and 149 are the last bytes of the key and value fields. They must be NUL even for
    // short text, although the buffer was filled with 'Z'.
    EXPECT_EQ(r[49], '\0');
    EXPECT_EQ(r[149], '\0');
    records.push_back({std::string(r), std::string(r + 50)});
  }
  return records;
}

TEST_F(ListFile, KeyRecords) {
  // Lines split at the first '=', so "k=ab=c" gives the value "ab=c", and "flag" without one gives
  // an empty value.
  kwtest::write_file(file.path(),
                     "[S]\r\na=1\r\nbb=22\r\n[T]\r\nk=ab=c\r\nk2=a=b\r\nflag\r\n"
                     "url=http://x/?a=b\r\n");
  std::vector<char> out(150 * 12, 'Z');
  uint16_t n = 0;
  EXPECT_EQ(list_keys(file.name() + "|S", 10, &n, out),
            (std::vector<Record>{{"a", "1"}, {"bb", "22"}}));
  EXPECT_EQ(list_keys(file.name() + "|S", 1, &n, out), (std::vector<Record>{{"a", "1"}}));
  EXPECT_EQ(out[150], 'Z') << "record 1 is not written";
  EXPECT_EQ(
      list_keys(file.name() + "|T", 10, &n, out),
      (std::vector<Record>{{"k", "ab=c"}, {"k2", "a=b"}, {"flag", ""}, {"url", "http://x/?a=b"}}));
  // A section that does not exist gives a count of 1 and one record of 150 zero bytes.
  EXPECT_EQ(list_keys(file.name() + "|none", 5, &n, out), (std::vector<Record>{{"", ""}}));
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 150, [](char c) { return c == 0; }));
  EXPECT_EQ(out[150], 'Z');
  // A maximum of 0 or below lists nothing, not even the blank record.
  EXPECT_TRUE(list_keys(file.name() + "|S", 0, &n, out).empty());
  EXPECT_EQ(out[0], 'Z');
  EXPECT_TRUE(list_keys(file.name() + "|S", -3, &n, out).empty());
}

TEST_F(ListFile, LongKeysAndValuesAreCutInsideTheirRecord) {
  kwtest::write_file(file.path(), "[S]\r\n" + std::string(80, 'k') + "=" + std::string(200, 'v') +
                                      "\r\n" + std::string(80, 'q') + "\r\nu=" +
                                      std::string(60, 'a') + "=" + std::string(60, 'b') + "\r\n");
  std::vector<char> out(150 * 4, 'Z');
  uint16_t n = 0;
  const auto records = list_keys(file.name() + "|S", 4, &n, out);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(records[0].key, std::string(49, 'k'));
  EXPECT_EQ(records[0].value, std::string(99, 'v'));
  EXPECT_EQ(records[1].key, std::string(49, 'q'));
  EXPECT_EQ(records[1].value, "");
  // The value field holds 99 characters: 60 of 'a', the '=' and 38 of 'b'.
  EXPECT_EQ(records[2].value, std::string(60, 'a') + "=" + std::string(38, 'b'));
  // Three records end at offset 450, so the fourth must be untouched.
  EXPECT_EQ(out[450], 'Z');
}

TEST_F(ListFile, RandomFilesAgainstModel) {
  std::mt19937 rng(3);
  for (int round = 0; round < 30; ++round) {
    std::string text;
    std::vector<std::string> names;
    std::vector<Record> first_keys;
    const int sections = 1 + static_cast<int>(rng() % 8);
    for (int s = 0; s < sections; ++s) {
      // The round number in the name keeps a list left from an earlier round from matching.
      const std::string name = "Sec" + std::to_string(round) + "_" + std::to_string(s);
      names.push_back(name);
      text += "[" + name + "]\r\n";
      // At most five keys, so the maximum of 8 passed below never cuts the list.
      const int keys = static_cast<int>(rng() % 6);
      for (int k = 0; k < keys; ++k) {
        Record r{"key" + std::to_string(k), std::to_string(rng() % 100000)};
        if (s == 0) first_keys.push_back(r);
        text += r.key + "=" + r.value + "\r\n";
      }
    }
    kwtest::write_file(file.path(), text);
    uint16_t n = 0;
    ASSERT_EQ(list_sections("Sec", &n), names);
    std::vector<char> out(150 * 8);
    auto records = list_keys(file.name() + "|" + names[0], 8, &n, out);
    // A section without keys is listed as one blank record, so the model needs one too.
    if (first_keys.empty()) first_keys.push_back({"", ""});
    ASSERT_EQ(records, first_keys);
  }
}

}  // namespace
