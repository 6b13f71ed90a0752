/*
 * Checks how command lines are split, from whole pipelines down to the words of a tail. Each test
 * walks a table of literal lines and expected parts and reports the line that fails. The same
 * tails go through the internal and the host splitter side by side, since the difference between
 * the two is what matters there. No command is run and no file is opened.
 */
#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

namespace {

// The expected form of one stage; an empty input or output means that the stage has no such
// redirection.
struct StageCase {
  const char* text;
  const char* input;
  const char* output;
  bool append;
};

// The stages are a vector because the rows differ in their number, down to none for a blank line.
struct LineCase {
  const char* line;
  bool syntaxError;
  std::vector<StageCase> stages;
};

TEST(ParseCommandLine, RedirectionsPipesAndErrors) {
  // In "echo a>x b" the result has two blanks, one put in for the operator and one that followed
  // the name. Rows with a syntax error still list their stages, because the parser goes on to the
  // end of the line after an error.
  const LineCase cases[] = {
      {"", false, {}},
      {"   ", false, {}},
      {"dir", false, {{"dir", "", "", false}}},
      {"  echo  two  blanks  ", false, {{"echo  two  blanks", "", "", false}}},
      {"COPY AUTOEXEC.BAT AUTOEXEC.BAK >NUL",
       false,
       {{"COPY AUTOEXEC.BAT AUTOEXEC.BAK", "", "NUL", false}}},
      {"echo a>x b", false, {{"echo a  b", "", "x", false}}},
      {"echo hi >> log.txt", false, {{"echo hi", "", "log.txt", true}}},
      {"sort<in.txt>out.txt", false, {{"sort", "in.txt", "out.txt", false}}},
      {"type a > one > two", false, {{"type a", "", "two", false}}},
      {"dir | sort", false, {{"dir", "", "", false}, {"sort", "", "", false}}},
      {"type x|sort|more>y",
       false,
       {{"type x", "", "", false}, {"sort", "", "", false}, {"more", "", "y", false}}},
      {"dir >", true, {{"dir", "", "", false}}},
      {"sort <", true, {{"sort", "", "", false}}},
      {"dir |", true, {{"dir", "", "", false}, {"", "", "", false}}},
      {"| sort", true, {{"", "", "", false}, {"sort", "", "", false}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    ParsedLine parsed = parseCommandLine(c.line);
    EXPECT_EQ(parsed.syntaxError, c.syntaxError);
    // A wrong count has to end the test, as the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(parsed.stages.size(), c.stages.size());
    for (size_t i = 0; i < c.stages.size(); ++i) {
      EXPECT_EQ(parsed.stages[i].text, c.stages[i].text);
      EXPECT_EQ(parsed.stages[i].redirection.input, c.stages[i].input);
      EXPECT_EQ(parsed.stages[i].redirection.output, c.stages[i].output);
      EXPECT_EQ(parsed.stages[i].redirection.append, c.stages[i].append);
    }
  }
}

TEST(SplitCommandName, NameEndsAtDelimitersAndSwitch) {
  // "cd.." and "a:" stay whole because '.' and ':' end no name. In "copy,a b" the comma ends the
  // name and stays at the front of the tail, and the later blank is left alone.
  const struct {
    const char* text;
    const char* name;
    const char* tail;
  } cases[] = {
      {"dir", "dir", ""},           {"  dir/w", "dir", "/w"},
      {"cd..", "cd..", ""},         {"echo  hello world", "echo", "  hello world"},
      {"set=x", "set", "=x"},       {"a:", "a:", ""},
      {"copy,a b", "copy", ",a b"}, {"SUB\\PROG.EXE /x", "SUB\\PROG.EXE", " /x"},
  };
  for (const auto& c : cases) {
    CommandWords words = splitCommandName(c.text);
    EXPECT_EQ(words.name, c.name) << c.text;
    EXPECT_EQ(words.tail, c.tail) << c.text;
  }
}

TEST(SplitArguments, DosDelimitersAndSwitchesVersusHostWords) {
  using Words = std::vector<std::string>;
  // Internal commands split at ',', ';', '=' and before '/', whereas a host program receives such
  // text in one piece: "a,b;c=d" is four words for the first and one for the second.
  const struct {
    const char* tail;
    Words internal;
    Words host;
  } cases[] = {
      {" *.txt/w", {"*.txt", "/w"}, {"*.txt/w"}},
      {" /w/p", {"/w", "/p"}, {"/w/p"}},
      {" a,b;c=d\te", {"a", "b", "c", "d", "e"}, {"a,b;c=d", "e"}},
      {"   ", {}, {}},
      {" x;touch pwned", {"x", "touch", "pwned"}, {"x;touch", "pwned"}},
  };
  // Drops the quoted flags so that host words can be compared with plain lists of strings.
  auto texts = [](const std::vector<HostWord>& words) {
    Words r;
    for (const HostWord& w : words)
      r.push_back(w.text);
    return r;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitArguments(c.tail), c.internal) << c.tail;
    EXPECT_EQ(texts(splitHostWords(c.tail)), c.host) << c.tail;
  }
  // Double quotes group a host program's word and go; only such words are
  // marked quoted.
  const struct {
    const char* tail;
    Words words;
    // Runs parallel to words, one flag for each expected word.
    std::vector<bool> quoted;
  } quoting[] = {
      {" \"one two\" out.txt", {"one two", "out.txt"}, {true, false}},
      {" a\"b c\"d", {"ab cd"}, {true}},
      {" \"\" x", {"", "x"}, {true, false}},
      {" \"*.txt\" \"unended", {"*.txt", "unended"}, {true, true}},
  };
  // The rows cover a quoted part in the middle of a word, an empty quoted word, and a quote that
  // is never closed; all of these count as quoted.
  for (const auto& c : quoting) {
    std::vector<HostWord> words = splitHostWords(c.tail);
    EXPECT_EQ(texts(words), c.words) << c.tail;
    // The comparison above does not stop the test when the counts differ, so both sizes limit the
    // index.
    for (size_t i = 0; i < words.size() && i < c.quoted.size(); ++i)
      EXPECT_EQ(words[i].quoted, c.quoted[i]) << c.tail << " word " << i;
  }
  // A batch file's parameters keep a '/' inside a word.
  EXPECT_EQ(splitArguments(" a/b /c", false), (Words{"a/b", "/c"}));
}

TEST(ParseCopyArguments, PlusJoinsWordsIntoTheSources) {
  using Words = std::vector<std::string>;
  // In " a.txt+ b.txt/b" the "/b" is first split off as a word of its own and then read as a
  // switch, in either case of letter. "/a" neither becomes a file name nor changes binary. With
  // three separate names the second remains the target beside the tooMany flag, and a lone '+'
  // gives no source without setting that flag.
  const struct {
    const char* tail;
    Words sources;
    const char* target;
    bool tooMany;
    bool binary;
  } cases[] = {
      {" a.txt b.txt", {"a.txt"}, "b.txt", false, false},
      {" a.txt+b.txt c.txt", {"a.txt", "b.txt"}, "c.txt", false, false},
      {" a.txt + b.txt +c.txt d", {"a.txt", "b.txt", "c.txt"}, "d", false, false},
      {" a.txt+ b.txt/b", {"a.txt", "b.txt"}, "", false, true},
      {" /B a+b c /a", {"a", "b"}, "c", false, true},
      {" a b c", {"a"}, "b", true, false},
      {" +", {}, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    CopyArguments arguments = parseCopyArguments(c.tail);
    EXPECT_EQ(arguments.sources, c.sources);
    EXPECT_EQ(arguments.target, c.target);
    EXPECT_EQ(arguments.tooMany, c.tooMany);
    EXPECT_EQ(arguments.binary, c.binary);
  }
}

}  // namespace
