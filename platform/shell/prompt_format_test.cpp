/*
 * Runs formatPrompt over a table of formats with one fixed set of facts, so no clock is involved.
 */
#include "platform/shell/prompt_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatPrompt, DollarCodesAndPlainText) {
  const PromptFacts facts{"C:\\WORK", "Tue 12-22-2026", "13:05:09.00", "ZARN 1.0"};
  // "a$xb$" covers two edges: the unknown $x vanishes, the final $ stays.
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {
      {"$p$g", "C:\\WORK>"},
      {"$N$G", "C>"},
      {"[$P]$_$d $t$g", "[C:\\WORK]\r\nTue 12-22-2026 13:05:09.00>"},
      {"$l$b$q$$ $v", "<|=$ ZARN 1.0"},
      {"a$xb$", "ab$"},
      {"$e[1m$h", "\x1b[1m\b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatPrompt(c.format, facts), c.shown) << c.format;
}

}  // namespace
