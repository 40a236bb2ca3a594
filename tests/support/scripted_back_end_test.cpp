/*
 * Feeds scripts and single request lines to a ScriptedBackEnd and compares the exact text it sends
 * back. A script comes from BackEndScript::parse or from chained calls such as typed, event, close
 * and die; the back end takes it at construction, and handle then answers one request at a time.
 * Replies are "result:" lines, "event:" lines and raw lines, and an empty string means that
 * nothing was sent. Script position, trigger counts and widget state carry over between calls on
 * one back end, so the order of the handle calls matters.
 */
#include "tests/support/scripted_back_end.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/program_requests.h"
#include "tests/support/test_helpers.h"

// The scripted back end itself: other test suites rely on its answers and its script format.

namespace {

// The comment line yields nothing, the carriage return after "first" is dropped, a doubled @ gives
// a typed line that starts with one @, and the blank line is typed as an empty answer.
TEST(ScriptedBackEnd, ScriptFilePlaysEventsAndTypedLinesInOrder) {
    ScriptedBackEnd backEnd(
        BackEndScript::parse("@# comment\n"
                             "first\r\n"
                             "@event mouseClicked(\"0x1\", 1, 0, -3, 4)\n"
                             "@line noise\n"
                             "@@at sign\n"
                             "\n"));
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "result:first\n");
    // One getLine plays the steps up to and including the next typed line, so the event and the
    // raw line arrive ahead of the result.
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"),
              "event:mouseClicked(\"0x1\", 1, 0, -3, 4)\nnoise\nresult:@at sign\n");
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "result:\n");
    EXPECT_FALSE(backEnd.windowClosed());
    // With the script used up, getLine gets the closing event in place of a result.
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "event:lastWindowClosed\n");
    EXPECT_TRUE(backEnd.windowClosed());
    EXPECT_FALSE(backEnd.isDead()) << "it keeps reading after the window closed";
    EXPECT_EQ(backEnd.handle("GWindow.exitGraphics()"), "");
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "event:lastWindowClosed\n");
    EXPECT_TRUE(backEnd.isDead()) << "a program that ignores the event is not left waiting";
    // Five getLine calls and one exitGraphics: a request that gets no answer is recorded too.
    EXPECT_EQ(backEnd.requests().size(), 6u);
}

TEST(ScriptedBackEnd, TriggersFireAtTheNamedOccurrenceBeforeTheAnswer) {
    ScriptedBackEnd backEnd(
        BackEndScript::parse("@on start @line hello\n"
                             "@on GTimer.pause:2 @event timerTicked(\"0x2\", 7)\n"
                             "@on GTimer.pause:2 @line second\n"
                             "@on GWindow.clear @close\n"));
    EXPECT_EQ(backEnd.start(), "hello\n");
    EXPECT_EQ(backEnd.handle("GTimer.pause(1)"), "result:ok\n");
    // Both steps tied to the second pause run in script order. The pauses before and after it get
    // the plain answer, so the trigger does not fire again.
    EXPECT_EQ(backEnd.handle("GTimer.pause(1)"),
              "event:timerTicked(\"0x2\", 7)\nsecond\nresult:ok\n");
    EXPECT_EQ(backEnd.handle("GTimer.pause(1)"), "result:ok\n");
    // The program does not wait for clear, so the closing event comes without a result line.
    EXPECT_EQ(backEnd.handle("GWindow.clear(\"0x1\")"), "event:lastWindowClosed\n");
}

TEST(ScriptedBackEnd, CloseStepEndsTheScriptEarly) {
    ScriptedBackEnd backEnd(BackEndScript().typed("a").close().typed("never"));
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "result:a\n");
    // The close step uses up this getLine: it gets the event and no result, and "never" is not
    // played.
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "event:lastWindowClosed\n");
    EXPECT_TRUE(backEnd.windowClosed());
    EXPECT_FALSE(backEnd.isDead());
    EXPECT_EQ(backEnd.handle("GTimer.pause(1)"), "result:ok\n");

    ScriptedBackEnd onCue(BackEndScript::parse("@on PYMConsole.getLine:2 @close\na\nb\n"));
    EXPECT_EQ(onCue.handle("PYMConsole.getLine()"), "result:a\n");
    // The trigger runs before the answer, so the closing event replaces "b", the typed line that
    // was next.
    EXPECT_EQ(onCue.handle("PYMConsole.getLine()"), "event:lastWindowClosed\n");
    EXPECT_FALSE(onCue.isDead());
}

// A die step sends no closing event: the getLine that reaches it gets nothing, and neither does
// the pause after it.
TEST(ScriptedBackEnd, DieStopsAllAnswers) {
    ScriptedBackEnd backEnd(BackEndScript().typed("a").die().typed("b"));
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "result:a\n");
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "");
    EXPECT_TRUE(backEnd.isDead());
    EXPECT_EQ(backEnd.handle("GTimer.pause(1)"), "");
}

TEST(ScriptedBackEnd, HoldAnswersNothingMoreButKeepsReading) {
    // The hold is met as a step by the second getLine, or through a trigger by the first pause.
    // The two unchecked calls below suit both scripts: after them, the next getLine must go
    // unanswered either way.
    const char* scripts[] = {"a\n@hold\nb\n", "@on GTimer.pause @hold\na\n"};
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        ScriptedBackEnd backEnd(BackEndScript::parse(text));
        backEnd.handle("GTimer.pause(1)");
        backEnd.handle("PYMConsole.getLine()");
        EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "");
        EXPECT_EQ(backEnd.handle("GWindow.getScreenWidth()"), "");
        EXPECT_EQ(backEnd.handle("GEvent.waitForEvent()"), "");
        EXPECT_FALSE(backEnd.isDead());
        EXPECT_FALSE(backEnd.windowClosed());
        EXPECT_EQ(backEnd.requests().size(), 5u);
    }
}

TEST(ScriptedBackEnd, AnswersAndCrlf) {
    // The text of an @answer runs to the end of its line, spaces included, and @crlf changes how
    // the replies end, not their content.
    ScriptedBackEnd backEnd(
        BackEndScript::parse("@crlf\n@answer GImage.create not found\n"
                             "@answer File.openFileDialog a/b.txt\n"));
    EXPECT_EQ(backEnd.handle("GImage.create(\"0x1\", \"x.png\")"), "result:not found\r\n");
    EXPECT_EQ(backEnd.handle("File.openFileDialog(\"t\", \"load\", \"\")"), "result:a/b.txt\r\n");
    EXPECT_EQ(backEnd.handle("GObject.setColor(\"0x1\", \"#000000\")"), "")
        << "requests that do not wait get no answer";
}

// Every request the program can send, as the program sends it: those it waits for get exactly
// one result line, the others none.
TEST(ScriptedBackEnd, AnswersExactlyTheRequestsTheProgramWaitsFor) {
    for (const ProgramRequest& r : everyProgramRequest()) {
        SCOPED_TRACE(r.line);
        // A fresh back end for each request keeps a closed window or a used-up script from
        // affecting the next one. The typed line is there for getLine, which would otherwise get
        // the closing event and no result.
        ScriptedBackEnd backEnd(BackEndScript().typed("typed"));
        int results = 0;
        // Only result lines are counted, since a wait for an event may be answered with an event
        // line as well.
        for (const std::string& line : test_helpers::splitLines(backEnd.handle(r.line)))
            results += line.compare(0, 7, "result:") == 0 ? 1 : 0;
        EXPECT_EQ(results, r.waits ? 1 : 0);
    }
}

// At 7 pixels a character, "12.5" is 28 wide. The second text is a, b, the ellipsis byte, a quote
// and one two-byte character: 5 characters make 35, where its 6 bytes would make 42. An id with no
// label measures 0 wide.
TEST(ScriptedBackEnd, LabelMetricsCountCharactersNotBytes) {
    struct Case {
        const char* request;
        std::string reply;
    };
    const Case cases[] = {
        {"GLabel.getFontAscent(\"0x1\")", "result:11\n"},
        {"GLabel.getFontDescent(\"0x1\")", "result:3\n"},
        {"GLabel.getGLabelSize(\"0x9\")", "result:GDimension(0, 15)\n"},
        {"GLabel.create(\"0x1\", \"12.5\")", ""},
        {"GLabel.getGLabelSize(\"0x1\")", "result:GDimension(28, 15)\n"},
        // Ellipsis byte 0xC9 written as octal, a quote, and a two-byte UTF-8 character.
        {"GLabel.setLabel(\"0x1\", \"ab\\311\\42\xC3\xA9\")", ""},
        {"GLabel.getGLabelSize(\"0x1\")", "result:GDimension(35, 15)\n"},
    };
    ScriptedBackEnd backEnd;
    // The cases share one back end and depend on their order: a size query reads the text set by
    // the cases before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(backEnd.handle(c.request), c.reply);
    }
}

TEST(ScriptedBackEnd, InteractorState) {
    struct Case {
        const char* request;
        std::string reply;
    };
    const Case cases[] = {
        {"GCheckBox.create(\"0x1\", \"On\")", ""},
        {"GCheckBox.isSelected(\"0x1\")", "result:false\n"},
        {"GCheckBox.setSelected(\"0x1\", true)", ""},
        {"GCheckBox.isSelected(\"0x1\")", "result:true\n"},
        {"GInteractor.getSize(\"0x1\")", "result:GDimension(34, 24)\n"},
        {"GSlider.create(\"0x2\", -5, 10, 3)", ""},
        {"GSlider.getValue(\"0x2\")", "result:3\n"},
        {"GSlider.setValue(\"0x2\", -4)", ""},
        {"GSlider.getValue(\"0x2\")", "result:-4\n"},
        {"GTextField.setText(\"0x3\", \"a, b\\n\")", ""},
        {"GTextField.getText(\"0x3\")", "result:a, b \n"},  // no line break inside a reply
        {"GChooser.addItem(\"0x4\", \"red\")", ""},
        {"GChooser.addItem(\"0x4\", \"blue\")", ""},
        {"GChooser.getSelectedItem(\"0x4\")", "result:red\n"},
        {"GChooser.setSelectedItem(\"0x4\", \"blue\")", ""},
        {"GChooser.getSelectedItem(\"0x4\")", "result:blue\n"},
    };
    // One back end for all cases, since each query reads what earlier requests stored. A chooser
    // starts on its first item, red, until another is selected.
    ScriptedBackEnd backEnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(backEnd.handle(c.request), c.reply);
    }
}

TEST(ScriptedBackEnd, EventWaitsTakeQueuedEventsOrCloseTheWindow) {
    ScriptedBackEnd backEnd(BackEndScript().event("e1").event("e2").typed("t"));
    // getNextEvent takes both queued events but stops short of the typed line; with none queued,
    // it returns an empty result and leaves the window open.
    EXPECT_EQ(backEnd.handle("GEvent.getNextEvent()"), "event:e1\nevent:e2\nresult:\n");
    EXPECT_EQ(backEnd.handle("GEvent.getNextEvent()"), "result:\n");
    // A wait with no event left closes the window, yet still gets its result line so that the
    // caller can return.
    EXPECT_EQ(backEnd.handle("GEvent.waitForClick()"), "event:lastWindowClosed\nresult:\n");
    // "t" was never typed, but after the close getLine gets the event instead.
    EXPECT_EQ(backEnd.handle("PYMConsole.getLine()"), "event:lastWindowClosed\n");
}

TEST(ScriptedBackEnd, TranscriptShowsPrintedAndTypedText) {
    ScriptedBackEnd backEnd(BackEndScript().typed("set A1 = 1"));
    backEnd.handle("PYMConsole.print(\"Enter \\42command\\42: \")");
    backEnd.handle("PYMConsole.getLine()");
    backEnd.handle("PYMConsole.print(\"done\")");
    backEnd.handle("PYMConsole.println()");
    // The typed line appears after its prompt with a line break of its own; the last break comes
    // from println.
    EXPECT_EQ(backEnd.transcript(), "Enter \"command\": set A1 = 1\ndone\n");
}

TEST(ScriptedBackEnd, RequestLineParsing) {
    std::string name;
    std::vector<std::string> args;
    parseRequestLine("GWindow.create(\"0x1\", 10.5, -3, \"a\\\\b\\tc\\1\")", name, args);
    EXPECT_EQ(name, "GWindow.create");
    EXPECT_EQ(args, (std::vector<std::string>{"0x1", "10.5", "-3", "a\\b\tc\x01"}));
    // A quote followed by digits, a high byte, and a code followed by a digit.
    parseRequestLine("PYMConsole.print(\"\\42123\\42 \\3117 \\1\")", name, args);
    // \42123 must read as a quote and 123, as octal 421 is 273 and exceeds a byte; \3117 stops
    // after three digits. The literal is split before the 7 because a C++ hex escape would take it
    // in as a further digit.
    EXPECT_EQ(args, std::vector<std::string>{"\"123\" \xC9"
                                             "7 \x01"});
    // Codes padded to three digits read the same.
    parseRequestLine("PYMConsole.print(\"\\042123\\042\\311\\001\")", name, args);
    EXPECT_EQ(args, std::vector<std::string>{"\"123\"\xC9\x01"});
    // The same vector still holds the previous argument, so the parser has to empty it.
    parseRequestLine("GEvent.waitForEvent()", name, args);
    EXPECT_EQ(name, "GEvent.waitForEvent");
    EXPECT_TRUE(args.empty());
}

TEST(ScriptedBackEnd, UnknownDirectiveIsRefused) {
    // Parsing itself throws, before a back end exists; an @on that names a request but no step is
    // refused as well.
    EXPECT_THROW(BackEndScript::parse("@bogus\n"), std::runtime_error);
    EXPECT_THROW(BackEndScript::parse("@on GTimer.pause\n"), std::runtime_error);
}

}  // namespace
