#include <gtest/gtest.h>

#include <string>

#include "view/CartaView.h"

namespace {

const std::string SEP = "\xA5";

struct MergeCase {
    std::string base, over, line, overAfter;
};

TEST(OverstrikeMergeTest, Rules)
{
    const MergeCase cases[] = {
        {"ABC", "___", "ABC" + SEP + "___", "___"},          // underlined
        {"ABC", "ABC", "   " + SEP + "ABC", "ABC"},          // bold
        {"___", "ABC", "ABC" + SEP + "   ", "ABC"},          // fills the underscores in
        {"AB", "ABCD", "  CD" + SEP + "AB  ", "ABCD"},       // base padded at its end
        {"ABCD", "_", "ABCD" + SEP + "_   ", "_   "},        // overstrike padded at its end
        {"ABC", "", "ABC", ""},                              // no overstrike: plain
        {"", "", "", ""},
        {"", "XY", "XY" + SEP + "  ", "XY"},
        {" _c d_", "c c__ ", "c_  d_" + SEP + "  c__ ", "c c__ "}, // each row of the rule table
        {"A", "B", "A" + SEP + "B", "B"},                    // c with d in bold over it
        {"\xA5", "\xA5", " " + SEP + "\xA5", "\xA5"},        // a text 0xA5 passes through
    };
    CCartaView view;
    for (const MergeCase& c : cases) {
        CString base(c.base), over(c.over);
        view.MergeOverstrike(base, over);
        EXPECT_EQ(base.str(), c.line) << c.base << " / " << c.over;
        EXPECT_EQ(over.str(), c.overAfter) << c.base << " / " << c.over;
    }
}

} // namespace
