// Sheet files written on either system load on the other: a file whose lines end in "\r\n"
// gives the same cells as one whose lines end in "\n", and saving writes "\n" only.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/ss_model.h"
#include "tests/support/recording_display.h"

namespace {

TEST(SheetLineEnds, CrLfFileLoadsTheSameCellsAsLfFile) {
    const std::string lf = "A1 = 2\nA2 = (A1 * 3)\nB1 = \"two words\"\nC1 = sum(A1:A2)\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    auto loadAndSave = [](const std::string& file, RecordingDisplay& display) {
        SSModel model(35, 12, &display);
        std::istringstream in(file);
        model.readSheet(in);
        std::ostringstream out;
        model.writeSheet(out);
        return out.str();
    };
    RecordingDisplay fromLf;
    RecordingDisplay fromCrLf;
    EXPECT_EQ(loadAndSave(lf, fromLf), lf);
    EXPECT_EQ(loadAndSave(crlf, fromCrLf), lf);
    EXPECT_EQ(fromCrLf.take(), fromLf.take()) << "the same values are shown";
}

}  // namespace
