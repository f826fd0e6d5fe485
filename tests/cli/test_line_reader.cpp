// The batch's line reader on pipes: whole lines as they come, a last line without its end,
// lines too long to hold, and a wait that another thread ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/LineReader.h"

namespace {

struct TPipe {
  int Read = -1;
  int Write = -1;
  TPipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    Read = fds[0];
    Write = fds[1];
  }
  ~TPipe() {
    close(Read);
    if (Write >= 0) close(Write);
  }
  void Send(const std::string& text) const {
    ASSERT_EQ(write(Write, text.data(), text.size()), ssize_t(text.size()));
  }
  void CloseWrite() {
    close(Write);
    Write = -1;
  }
};

// Every line of Input, sent in pieces of Piece bytes, as "text" or "<too long>".
std::vector<std::string> ReadAll(const std::string& input, std::size_t maxLine, std::size_t piece) {
  TPipe pipe;
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += piece) pipe.Send(input.substr(at, piece));
    pipe.CloseWrite();
  });
  TLineReader reader(pipe.Read, maxLine);
  std::vector<std::string> lines;
  std::string line;
  for (TLineReader::TStatus status; (status = reader.Next(line)) != TLineReader::lsEnd;)
    lines.push_back(status == TLineReader::lsTooLong ? "<too long>" : line);
  writer.join();
  return lines;
}

TEST(LineReader, LinesArriveWholeWhateverThePiecesAndLongOnesAreSkipped) {
  struct TCase {
    std::string Input;
    std::size_t MaxLine;
    std::vector<std::string> Lines;
  };
  const std::string longLine(70000, 'x');  // longer than one read
  const std::vector<TCase> cases = {
      {"", 100, {}},
      {"a\n\nbc\n", 100, {"a", "", "bc"}},
      {"a\nlast", 100, {"a", "last"}},
      {"12345\n123456\n1234567\nok\n", 6, {"12345", "123456", "<too long>", "ok"}},
      {longLine + "\n" + "after\n" + longLine, 1000, {"<too long>", "after", "<too long>"}},
      {longLine + "\nend\n", 100000, {longLine, "end"}},
  };
  for (const TCase& c : cases)
    for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(1) << 20}) {
      if (piece == 1 && c.Input.size() > 1000) continue;
      SCOPED_TRACE(c.Input.substr(0, 40) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(ReadAll(c.Input, c.MaxLine, piece), c.Lines);
    }
}

TEST(LineReader, ALineIsGivenBeforeTheInputEndsAndCancelEndsAWait) {
  TPipe pipe;
  TLineReader reader(pipe.Read, 100);
  pipe.Send("first\nsec");
  std::string line;
  ASSERT_EQ(reader.Next(line), TLineReader::lsLine);
  EXPECT_EQ(line, "first");
  // The writer keeps the pipe open: the next line is not whole, so Next waits until Cancel.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader.Cancel();
  });
  EXPECT_EQ(reader.Next(line), TLineReader::lsCancelled);
  canceller.join();
  EXPECT_EQ(reader.Next(line), TLineReader::lsCancelled);
}

}  // namespace
