// Enciphered data files: the byte format, round trips of every length class,
// short and foreign files, stream positions and files that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/crypto/Random.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkEncrypt.h"

namespace {

// The bytes of tools/make_cipher_golden.py: the plain text, salt and pass
// phrase of its golden files.
std::string PlainText(size_t length) {
  std::string text(length, '\0');
  // The values run 7, 38, 69 and so on and repeat after 251 bytes. As 251 shares no factor with
  // the 16-byte block or the 8192-byte piece, a block or piece deciphered out of place does not
  // look like the right one.
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 31 + 7) % 251);
  return text;
}
// The explicit length keeps the zero in fourth place; built from the literal alone, the string
// would end after three bytes.
const std::string kGoldenSalt("\x5A\x13\xC7\x00\xFF\x80\x42\x9E", 8);
const std::string kGoldenPhrase = "金色phrase";  // GBK bytes

std::string Bytes(TMemoryStream& stream) { return std::string(stream.Memory(), static_cast<size_t>(stream.Size())); }

// The stream comes back with its position at the end of the bytes. Tests that write to it
// afterwards rely on that to append.
TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return stream;
}

// A stream on a medium that takes only so many bytes.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t room) : room_(room) {}
  // Cuts the count to the room left before the limit and returns what the base class wrote, so the
  // caller sees a short count. With room_ 108 and position 8, a request for 8192 bytes becomes one
  // for 100.
  int64_t Write(const void* buffer, int64_t count) override {
    return TMemoryStream::Write(buffer, std::min(count, room_ - Position()));
  }

 private:
  int64_t room_;
};

class EncryptTest : public testing::Test {
 protected:
  // The random source is shared by the whole process. A fixed or raising source left in place
  // would reach later tests, and EachWriteDrawsANewSalt would fail with a fixed salt.
  void TearDown() override { crypto::SetRandomSource(nullptr); }

  void FixSalt(const std::string& salt) {
    // The salt is captured by value because the source stays installed after FixSalt returns. A
    // request longer than the salt is filled by repeating it, so the salt must not be empty: the
    // modulo would divide by zero.
    crypto::SetRandomSource([salt](void* out, size_t n) {
      for (size_t i = 0; i < n; ++i) static_cast<char*>(out)[i] = salt[i % salt.size()];
    });
  }

  static std::string Enciphered(const std::string& text, const std::string& phrase) {
    TMemoryStream stream;
    EXPECT_TRUE(EncryptTextToStream(text, stream, phrase));
    return Bytes(stream);
  }

  TempDir dir;
};

TEST_F(EncryptTest, FilesHaveTheGoldenBytes) {
  // The golden files come from tools/make_cipher_golden.py, which does not
  // use the program's code: its Twofish is written from the cipher's
  // description and checked against the published vectors, its SHA-512 is
  // Python's. 13 bytes are one partial block; 8245 bytes are two pieces with
  // whole blocks and a partial block.
  for (size_t length : {13u, 8245u}) {
    SCOPED_TRACE(length);
    const std::string golden = ReadBytes(TestDataFile("wkEncrypt/enciphered-" + std::to_string(length) + ".dat"));
    ASSERT_EQ(golden.size(), 8 + length);
    FixSalt(kGoldenSalt);
    EXPECT_EQ(Enciphered(PlainText(length), kGoldenPhrase), golden);

    std::string text;
    DecryptFileToText(TestDataFile("wkEncrypt/enciphered-" + std::to_string(length) + ".dat"), kGoldenPhrase, text);
    EXPECT_EQ(text, PlainText(length));
  }
}

TEST_F(EncryptTest, EveryLengthReadsBackByteForByte) {
  const size_t piece = 8192;
  // The lengths sit on and beside the edges of the 16-byte block and the 8192-byte piece. The
  // last, 16439, is two full pieces, three blocks and 7 bytes.
  for (size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, piece - 1, piece, piece + 1,
                        2 * piece, 2 * piece + 48, 2 * piece + 48 + 7}) {
    SCOPED_TRACE(length);
    const std::string text = PlainText(length);
    const std::string bytes = Enciphered(text, g_DataPassPhrase);
    EXPECT_EQ(bytes.size(), 8 + length);  // no padding, no header beyond the salt
    if (length >= 16) {
      EXPECT_NE(bytes.substr(8, 16), text.substr(0, 16));
    }
    TMemoryStream stream = StreamOf(bytes);
    std::string back = "not assigned";
    ASSERT_TRUE(DecryptStreamToText(stream, back, g_DataPassPhrase));
    EXPECT_EQ(back, text);
  }
}

TEST_F(EncryptTest, AWrongPassPhraseGivesOtherBytesOfTheSameLength) {
  const std::string text = PlainText(8192 + 21);
  TMemoryStream stream = StreamOf(Enciphered(text, "o)4x4]Ump}"));
  // The phrases differ from the right one in the last character, in case, in length and by being
  // empty. None makes the call fail, because the format holds nothing to check a phrase against;
  // the caller just gets wrong bytes.
  for (const std::string wrong : {"o)4x4]Ump~", "O)4x4]Ump}", "o)4x4]Ump", ""}) {
    SCOPED_TRACE(wrong);
    std::string back;
    ASSERT_TRUE(DecryptStreamToText(stream, back, wrong));
    EXPECT_EQ(back.size(), text.size());
    EXPECT_NE(back.substr(0, 16), text.substr(0, 16));
    // 8213 bytes are one piece, one block and 5 bytes, so this looks at the partial block at the
    // end.
    EXPECT_NE(back.substr(text.size() - 5), text.substr(text.size() - 5));
  }
}

TEST_F(EncryptTest, EachWriteDrawsANewSalt) {
  const std::string text = "同一段文字";
  const std::string first = Enciphered(text, g_DataPassPhrase), second = Enciphered(text, g_DataPassPhrase);
  EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
  EXPECT_NE(first.substr(8), second.substr(8));
  for (const std::string& bytes : {first, second}) {
    TMemoryStream stream = StreamOf(bytes);
    std::string back;
    ASSERT_TRUE(DecryptStreamToText(stream, back, g_DataPassPhrase));
    EXPECT_EQ(back, text);
  }
}

// Readers take a file beginning with "{" for plain text; a random salt began
// so once in 256 writes.
TEST_F(EncryptTest, NoEncipheredFileBeginsWithABrace) {
  // If the first salt byte were left to chance, 2000 writes would all miss the brace only about
  // once in 2500 runs.
  for (int i = 0; i < 2000; ++i) ASSERT_NE(Enciphered("Oslo=59.91,-10.75", g_DataPassPhrase)[0], '{') << i;
}

TEST_F(EncryptTest, FilesShorterThanTheSaltGiveNoText) {
  for (size_t length = 0; length < 8; ++length) {
    SCOPED_TRACE(length);
    const std::string bytes = kGoldenSalt.substr(0, length);
    const std::string name = dir / "short.dat";
    WriteBytes(name, bytes);

    TMemoryStream stream = StreamOf(bytes);
    // The three readers report a short file differently: the stream reader returns false and keeps
    // the old text, the file reader clears the text, and DecryptFileToStream returns false and
    // leaves the destination as it was.
    std::string text = "kept";
    EXPECT_FALSE(DecryptStreamToText(stream, text, g_DataPassPhrase));
    EXPECT_EQ(text, "kept");

    DecryptFileToText(name, g_DataPassPhrase, text);
    EXPECT_EQ(text, "");

    TMemoryStream dest = StreamOf("before");
    EXPECT_FALSE(DecryptFileToStream(dest, name, g_DataPassPhrase));
    EXPECT_EQ(Bytes(dest), "before");
  }
}

TEST_F(EncryptTest, StreamsAreReadFromTheStartAndWrittenAtTheirPosition) {
  TMemoryStream stream = StreamOf("HEAD");
  ASSERT_TRUE(EncryptTextToStream("plain text", stream, g_DataPassPhrase));
  const std::string written = Bytes(stream);
  ASSERT_EQ(written.size(), 4 + 8 + 10);
  EXPECT_EQ(written.substr(0, 4), "HEAD");

  TMemoryStream enciphered = StreamOf(written.substr(4));
  for (int64_t position : {int64_t{0}, int64_t{5}, enciphered.Size()}) {
    enciphered.SetPosition(position);
    std::string text;
    ASSERT_TRUE(DecryptStreamToText(enciphered, text, g_DataPassPhrase));
    EXPECT_EQ(text, "plain text");
  }
}

TEST_F(EncryptTest, DecryptFileToStreamWritesAtTheDestinationsPosition) {
  const std::string name = dir / "data.dat";
  ASSERT_TRUE(EncryptTextToFile(name, "abc", g_DataPassPhrase));

  TMemoryStream atEnd = StreamOf("HEAD");
  ASSERT_TRUE(DecryptFileToStream(atEnd, name, g_DataPassPhrase));
  EXPECT_EQ(Bytes(atEnd), "HEADabc");
  EXPECT_EQ(atEnd.Position(), 7);

  TMemoryStream inside = StreamOf("0123456789");
  inside.SetPosition(3);
  // The three bytes overwrite 345 in place; nothing is inserted and the tail is not cut off.
  ASSERT_TRUE(DecryptFileToStream(inside, name, g_DataPassPhrase));
  EXPECT_EQ(Bytes(inside), "012abc6789");
}

TEST_F(EncryptTest, WideTextIsDecipheredWithTheGbkPassPhrase) {
  TMemoryStream stream = StreamOf(Enciphered("今天下雨，气温12℃", "中文口令"));
  std::u16string text;
  // The phrase arrives as UTF-16 here but enciphered the text as GBK bytes, so it must be
  // converted to GBK before use or the key would differ.
  ASSERT_TRUE(DecryptStreamToWideText(stream, text, u"中文口令"));
  EXPECT_EQ(text, u"今天下雨，气温12℃");

  TMemoryStream empty;
  text = u"kept";
  EXPECT_FALSE(DecryptStreamToWideText(empty, text, u"中文口令"));
  EXPECT_EQ(text, u"kept");
}

TEST_F(EncryptTest, EncryptTextToFileReplacesTheWholeFile) {
  const std::string name = dir / "数据.dat";  // a GBK name
  WriteBytes(name, std::string(5000, 'x'));
  ASSERT_TRUE(EncryptTextToFile(name, "新的内容", g_DataPassPhrase));
  EXPECT_EQ(ReadBytes(name).size(), 8u + 8u);
  std::string text;
  DecryptFileToText(name, g_DataPassPhrase, text);
  EXPECT_EQ(text, "新的内容");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(EncryptTest, ATargetThatCannotBeWrittenRaisesTheFileErrorAndKeepsTheOldFile) {
  EXPECT_THROW(EncryptTextToFile(dir / "missing/data.dat", "text", g_DataPassPhrase), EFCreateError);

  const std::string name = dir / "data.dat";
  ASSERT_TRUE(EncryptTextToFile(name, "old", g_DataPassPhrase));
  const std::string old = ReadBytes(name);
  {
    // The limit lies between the 11 bytes of the old file and the 1008 of the new one. It ends
    // with the block, before the checks that follow.
    FileSizeLimit limit(64);  // the new file cannot be written in full
    EXPECT_THROW(EncryptTextToFile(name, PlainText(1000), g_DataPassPhrase), EFCreateError);
  }
  EXPECT_EQ(ReadBytes(name), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(EncryptTest, FailuresInsideTheStreamFunctionsGiveFalse) {
  TFullStream full(8 + 100);
  EXPECT_FALSE(EncryptTextToStream(PlainText(9000), full, g_DataPassPhrase));

  // The source raises an exception, which the function has to turn into false. EncryptTextToFile
  // does the same here, while a target that cannot be created makes it raise EFCreateError.
  crypto::SetRandomSource([](void*, size_t) { RaiseLastOSError(ENOSYS); });
  TMemoryStream stream;
  EXPECT_FALSE(EncryptTextToStream("text", stream, g_DataPassPhrase));
  EXPECT_FALSE(EncryptTextToFile(dir / "data.dat", "text", g_DataPassPhrase));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "data.dat"));
}

TEST_F(EncryptTest, MissingFilesGiveNoTextToTheTextReaderAndRaiseForTheStreamReader) {
  std::string text = "kept";
  EXPECT_NO_THROW(DecryptFileToText(dir / "missing.dat", g_DataPassPhrase, text));
  EXPECT_EQ(text, "");
  TMemoryStream dest;
  EXPECT_THROW(DecryptFileToStream(dest, dir / "missing.dat", g_DataPassPhrase), EFOpenError);
}

TEST(PassPhraseTest, ArePrintableAsciiOfTheFilesLengths) {
  const std::vector<std::pair<const std::string*, size_t>> phrases = {
      {&g_DataPassPhrase, 10}, {&g_CityCodePassPhrase, 17}, {&g_TravelListPassPhrase, 11}};
  for (const auto& [phrase, length] : phrases) {
    SCOPED_TRACE(*phrase);
    EXPECT_EQ(phrase->size(), length);
    // A GBK byte fails one of the two bounds whether char is signed or not: 0xD6 is -42 or 214,
    // and the range runs from 32 to 126.
    EXPECT_TRUE(std::all_of(phrase->begin(), phrase->end(), [](char c) { return c >= ' ' && c <= '~'; }));
  }
}

}  // namespace
