// The description format and SVG path data as swfbuild reads them.

#include <gtest/gtest.h>

#include <cmath>

#include "VQMovieDescription.h"
#include "VQSvgPath.h"

namespace {
TEST(MovieDescription, StatementsNestByIndentAndKeepWordsSettingsAndQuotes) {
    auto lines = VQParseMovieDescription(
        "# a comment line\n"
        "shape box  # a trailing comment\n"
        "    fill solid #FF0000\n"
        "    path fill=1 \"M0 0 H10 # not a comment\"\n"
        "\n"
        "text t font=sans \"say \\\"hi\\\"\" \"x=y\"\n"
        "frame 1 label=\"the start\"\n"
        "    place box depth=1\n");
    ASSERT_EQ(lines.size(), 3u);
    const VQMovieLine& shape = *lines[0];
    EXPECT_EQ(shape.keyword, "shape");
    EXPECT_EQ(shape.line, 2);
    ASSERT_EQ(shape.children.size(), 2u);
    EXPECT_EQ(shape.children[0]->words, (std::vector<std::string>{"solid", "#FF0000"}));
    // An unquoted name=value goes to the settings, so the quoted path data is the one word left;
    // the # inside its quotes starts no comment.
    EXPECT_EQ(shape.children[1]->Get("fill"), "1");
    EXPECT_EQ(shape.children[1]->words, (std::vector<std::string>{"M0 0 H10 # not a comment"}));
    // A quoted word holding '=' stays a word.
    EXPECT_EQ(lines[1]->words, (std::vector<std::string>{"t", "say \"hi\"", "x=y"}));
    EXPECT_EQ(lines[2]->Get("label"), "the start");
    EXPECT_EQ(lines[2]->children[0]->line, 8);
}

TEST(MovieDescription, FaultsNameTheirLine) {
    // In turn: a quote still open at the end of its line, an indent made with a tab, and one
    // setting given twice.
    const std::pair<const char*, int> cases[] = {
        {"shape a\n  path \"M0 0\n", 2},
        {"frame 1\n\tplace a depth=1\n", 2},
        {"movie size=1x1 size=2x2\n", 1},
    };
    for (const auto& [text, line] : cases) {
        try {
            VQParseMovieDescription(text);
            ADD_FAILURE() << "no fault in " << text;
        } catch (const VQMovieError& e) {
            EXPECT_EQ(e.Line(), line) << text;
        }
    }
}

// Puts a space after each command, so the expected strings end in one too; %g prints 5.0 as 5.
std::string Describe(const std::vector<VQPathCommand>& commands) {
    std::string out;
    // The longest entry is a Q with four numbers of at most 13 characters each (-1.23457e-308), 57
    // characters in all.
    char buffer[96];
    for (const VQPathCommand& c : commands) {
        switch (c.kind) {
            case VQPathCommand::kMove: std::snprintf(buffer, sizeof buffer, "M%g,%g ", c.x, c.y); break;
            case VQPathCommand::kLine: std::snprintf(buffer, sizeof buffer, "L%g,%g ", c.x, c.y); break;
            case VQPathCommand::kQuad:
                std::snprintf(buffer, sizeof buffer, "Q%g,%g,%g,%g ", c.cx, c.cy, c.x, c.y);
                break;
            case VQPathCommand::kClose: std::snprintf(buffer, sizeof buffer, "Z "); break;
        }
        out += buffer;
    }
    return out;
}

TEST(SvgPath, CommandsAbsoluteAndRelative) {
    // T mirrors the last control point about the current point: (10, 0) about (10, 10) gives
    // 2*10-10 = 10 and 2*10-0 = 20, hence Q10,20.
    const std::pair<const char*, const char*> cases[] = {
        {"M10 20 L30 40", "M10,20 L30,40 "},
        {"M10,20 30,40 l5-5", "M10,20 L30,40 L35,35 "},  // pairs after M are lines
        {"m1 1 h4 v4 H0 V-1 z", "M1,1 L5,1 L5,5 L0,5 L0,-1 Z "},
        {"M0 0 Q10 0 10 10 T20 20", "M0,0 Q10,0,10,10 Q10,20,20,20 "},
        {"M0 0 q5 0 5 5", "M0,0 Q5,0,5,5 "},
        {"M0 0 Z M5 5 L6 6", "M0,0 Z M5,5 L6,6 "},
        {"M.5-.5L1e1,2.5e0", "M0.5,-0.5 L10,2.5 "},
    };
    for (const auto& [data, expected] : cases) EXPECT_EQ(Describe(VQParseSvgPath(data)), expected) << data;
}

// A cubic becomes quadratics that end where it ends and stay close to it.
TEST(SvgPath, CubicsBecomeCloseQuadratics) {
    std::vector<VQPathCommand> commands = VQParseSvgPath("M0 0 C0 100 100 100 100 0");
    // More than two commands means the move and at least two quadratics, so the cubic was really
    // split.
    ASSERT_GT(commands.size(), 2u);
    EXPECT_DOUBLE_EQ(commands.back().x, 100);
    EXPECT_DOUBLE_EQ(commands.back().y, 0);
    // The cubic's middle (t = 0.5) is (50, 75): some quadratic end lies on it.
    bool onMiddle = false;
    for (const VQPathCommand& c : commands) onMiddle = onMiddle || (std::fabs(c.x - 50) < 1e-9 && std::fabs(c.y - 75) < 1e-9);
    EXPECT_TRUE(onMiddle);
}

// Quarter arcs as cubics stray up to 0.03% of the radius from the circle.
TEST(SvgPath, ArcsFollowTheirCircle) {
    // The ends are 100 apart, the full diameter, so each arc is a half circle and the second
    // returns to the start.
    std::vector<VQPathCommand> commands = VQParseSvgPath("M0 50 A50 50 0 1 1 100 50 A50 50 0 1 1 0 50");
    ASSERT_GT(commands.size(), 4u);
    for (const VQPathCommand& c : commands) {
        if (c.kind == VQPathCommand::kMove) continue;
        // Only end points are measured, since control points lie off the circle. 0.03% of 50 is
        // 0.015, just inside the tolerance.
        EXPECT_NEAR(std::hypot(c.x - 50, c.y - 50), 50, 0.02);
    }
}

TEST(SvgPath, FaultsAreReported) {
    // In turn: a line before any move, a move with one coordinate, an unknown command, an arc flag
    // other than 0 or 1, and a number after Z, which takes none.
    for (const char* data : {"L0 0", "M0", "M0 0 X1 1", "M0 0 A1 1 0 2 0 1 1", "M0 0 Z 5"})
        EXPECT_THROW(VQParseSvgPath(data), VQSvgPathError) << data;
}
}  // namespace
