// The request catalogue's forms: how each kind of argument is written and how each kind of
// reply is converted, each shown by one or two requests, and the table work around the lines.
// That every operation sends its own request with the arguments it was given is checked over
// every operation at once (catalogue_operations_test.cpp); that the back end knows
// each request, takes each line as sent and answers exactly the waiting ones, against the real
// back end (tests/backend/catalogue_contract_test.cpp); a whole session's lines are compared
// with a recorded copy (tests/app/wire_test.cpp).

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/platform.h"
#include "platform/object_tables.h"
#include "platform/transport.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/stand_in_objects.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

using stand_in::OBJ;
using stand_in::OTHER;
using stand_in::SOUND;
using stand_in::TIMER;
using stand_in::WINDOW;

// The id argument as the back end sees it: the address as an untyped pointer, in quotes.
std::string q(const void* p) {
    std::ostringstream out;
    out << '"' << p << '"';
    return out.str();
}

// Makes one platform call per case and compares the whole line it sent. The expected texts are
// built at run time because they contain the ids, which are addresses and can differ from one run
// to the next.
TEST(Catalogue, ArgumentForms) {
    const std::string w = q(WINDOW), o = q(OBJ), other = q(OTHER), s = q(SOUND);
    struct Case {
        const char* form;
        std::function<void(Platform&)> call;
        std::string expected;
    };
    // Escapes in quoted texts are three-digit octal: a double quote is 34, written \042, and the
    // byte C9 is 201, written \311. Line break, tab and backslash have short forms. Raw texts get
    // none of this. Reals keep six significant digits, so 123456.7 becomes 123457 and a third
    // becomes 0.333333.
    const Case cases[] = {
        {"none", [](Platform& p) { p.exitGraphics(); }, "GWindow.exitGraphics()"},
        {"id", [](Platform& p) { p.closeWindow(WINDOW); }, "GWindow.close(" + w + ")"},
        {"two ids", [](Platform& p) { p.addToCompound(OTHER, OBJ); },
         "GCompound.add(" + other + ", " + o + ")"},
        {"raw, quote left as it is",
         [](Platform& p) { p.setRegionAlignment(WINDOW, "SOUTH", "\"x"); },
         "GWindow.setRegionAlignment(" + w + ", \"SOUTH\", \"\"x\")"},
        {"raw, blank and backslash left as they are",
         [](Platform& p) { p.createSound(SOUND, "a b\\c.wav"); },
         "Sound.create(" + s + ", \"a b\\c.wav\")"},
        {"quoted: quote, line break, backslash",
         [](Platform& p) { p.setWindowTitle(WINDOW, "a \"b\"\nc\\"); },
         "GWindow.setTitle(" + w + ", \"a \\042b\\042\\nc\\\\\")"},
        {"quoted: high and control bytes in octal, tab",
         [](Platform& p) { p.setLabel(OBJ, "ab\xC9\x01\t\n"); },
         "GLabel.setLabel(" + o + ", \"ab\\311\\001\\t\\n\")"},
        {"real: fraction, sign", [](Platform& p) { p.setLocation(OBJ, 1.0 / 3, -2.25); },
         "GObject.setLocation(" + o + ", 0.333333, -2.25)"},
        {"real: exponent, six digits", [](Platform& p) { p.setSize(OBJ, 0.00001, 123456.7); },
         "GObject.setSize(" + o + ", 1e-05, 123457)"},
        {"int", [](Platform& p) { p.createGSlider(OBJ, -5, 100, 7); },
         "GSlider.create(" + o + ", -5, 100, 7)"},
        {"bool true", [](Platform& p) { p.setVisible(OBJ, true); },
         "GObject.setVisible(" + o + ", true)"},
        {"bool false among reals", [](Platform& p) { p.createG3DRect(OBJ, 10, 20, false); },
         "G3DRect.create(" + o + ", 10, 20, false)"},
    };
    Platform& platform = *getPlatform();
    // One back end serves all the cases, so each takeRequests must hand over only the lines sent
    // since the one before.
    InProcessBackEnd backEnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        c.call(platform);
        // Comparing with a list of one line also fails a call that sends nothing or that sends a
        // second request.
        EXPECT_EQ(backEnd.takeRequests(), std::vector<std::string>{c.expected});
    }
    // The createGSlider case entered OBJ in the source table, which outlives this test, so the
    // entry is taken out by hand.
    sourceTable().remove(idText(OBJ));
}

// Neither showing nor hiding a window may produce a line; both values are tried because each could
// take its own path.
TEST(Catalogue, SetWindowVisibleSendsNothing) {
    InProcessBackEnd backEnd;
    getPlatform()->setWindowVisible(WINDOW, true);
    getPlatform()->setWindowVisible(WINDOW, false);
    EXPECT_TRUE(backEnd.requests().empty());
}

TEST(Catalogue, GetPlatformAlwaysGivesTheSameObject) {
    EXPECT_EQ(getPlatform(), getPlatform());
    // Two null pointers would also compare equal above, so null is ruled out separately.
    EXPECT_NE(getPlatform(), nullptr);
}

// The expected lines here are built with q while the tables are keyed by idText. An event could
// not be matched to its object if the two texts differed.
TEST(Catalogue, IdsAreTheAddressTextAndDistinct) {
    EXPECT_EQ(q(OBJ), "\"" + idText(OBJ) + "\"");
    EXPECT_NE(idText(OBJ), idText(OTHER));
}

// The table entry is in place before the request leaves: an event that the back end sends
// in answer to the create request already finds the object.
TEST(Catalogue, TableWorkHappensBeforeTheLineIsSent) {
    InProcessBackEnd backEnd;
    Platform& p = *getPlatform();
    const std::string w = idText(WINDOW), t = idText(TIMER), o = idText(OBJ);

    p.createWindow(WINDOW, 10, 10, OBJ);
    EXPECT_EQ(windowTable().get(w), WINDOW);
    p.deleteWindow(WINDOW);
    EXPECT_EQ(windowTable().get(w), nullptr);
    // A null from get could also come from a key stored with a null value; containsKey shows that
    // the entry itself is gone.
    EXPECT_FALSE(windowTable().containsKey(w));

    p.createTimer(TIMER, 5);
    EXPECT_EQ(timerTable().get(t), TIMER);
    p.deleteTimer(TIMER);
    EXPECT_EQ(timerTable().get(t), nullptr);

    using Create = std::function<void(Platform&)>;
    // The five interactor kinds, each of which must enter its object in the source table.
    const Create creators[] = {
        [](Platform& p) { p.createGButton(OBJ, "b"); },
        [](Platform& p) { p.createGCheckBox(OBJ, "c"); },
        [](Platform& p) { p.createGSlider(OBJ, 0, 1, 0); },
        [](Platform& p) { p.createGTextField(OBJ, 3); },
        [](Platform& p) { p.createGChooser(OBJ); },
    };
    for (const Create& create : creators) {
        // Without this removal the entry left by the previous creator would satisfy the check,
        // even if the current one stored nothing.
        sourceTable().remove(o);
        create(p);
        EXPECT_EQ(sourceTable().get(o), OBJ);
    }
    p.deleteObject(OBJ);
    EXPECT_EQ(sourceTable().get(o), OBJ) << "interactors are never removed from the table";
    sourceTable().remove(o);
    // Ten lines: create and delete for the window and for the timer (4), the five creators, and
    // deleteObject.
    EXPECT_EQ(backEnd.requests().size(), 10u);
}

// Seventeen significant digits tell any two doubles apart. With the default six, a wrong
// 1174.50001 would still print as 1174.5 and pass.
std::string shown(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

std::string shown(const GDimension& size) {
    return shown(size.getWidth()) + " x " + shown(size.getHeight());
}

// A named function rather than a lambda, since four of the reply cases share it.
std::string selected(Platform& p) {
    return p.isSelected(OBJ) ? "true" : "false";
}

// Scripts one reply per case and compares the converted result as text, so that numbers, truth
// values, sizes and strings fit one table.
TEST(Catalogue, ReplyConversions) {
    struct Case {
        const char* request;
        const char* reply;
        std::function<std::string(Platform&)> call;
        std::string expected;
    };
    // Only the exact word "true" counts as true; "True", "1" and an empty reply all give false
    // without a failure. Text replies come back unchanged, including a leading blank, a tab and a
    // backslash. A size is read up to its closing parenthesis, so "GDimension(-3, 4.5) and more"
    // gives -3 x 4.5.
    const Case cases[] = {
        {"GWindow.getScreenWidth", "1174.5", [](Platform& p) { return shown(p.getScreenWidth()); },
         "1174.5"},
        {"GWindow.getScreenHeight", "1e3", [](Platform& p) { return shown(p.getScreenHeight()); },
         "1000"},
        {"GLabel.getFontAscent", "11", [](Platform& p) { return shown(p.getFontAscent(OBJ)); },
         "11"},
        {"GLabel.getFontDescent", "-3", [](Platform& p) { return shown(p.getFontDescent(OBJ)); },
         "-3"},
        {"GSlider.getValue", "-7", [](Platform& p) { return shown(p.getValue(OBJ)); }, "-7"},
        {"GCheckBox.isSelected", "true", selected, "true"},
        {"GCheckBox.isSelected", "True", selected, "false"},
        {"GCheckBox.isSelected", "1", selected, "false"},
        {"GCheckBox.isSelected", "", selected, "false"},
        {"GTextField.getText", " a\tb \\n", [](Platform& p) { return p.getText(OBJ); },
         " a\tb \\n"},
        {"GChooser.getSelectedItem", "blue", [](Platform& p) { return p.getSelectedItem(OBJ); },
         "blue"},
        {"File.openFileDialog", "", [](Platform& p) { return p.openFileDialog("t", "save", ""); },
         ""},
        {"GLabel.getGLabelSize", "GDimension(21, 15)",
         [](Platform& p) { return shown(p.getGLabelSize(OBJ)); }, "21 x 15"},
        {"GInteractor.getSize", "GDimension(-3, 4.5) and more",
         [](Platform& p) { return shown(p.getSize(OBJ)); }, "-3 x 4.5"},
        {"GImage.create", "GDimension(100, 80)",
         [](Platform& p) { return shown(p.createGImage(OBJ, "x.png")); }, "100 x 80"},
        {"GTimer.pause", "ok", [](Platform& p) { return failureOf([&] { p.pause(1); }); },
         "(no failure)"},
        {"Sound.create", "ok",
         [](Platform& p) { return failureOf([&] { p.createSound(SOUND, "s"); }); }, "(no failure)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request + std::string(" <- ") + c.reply);
        // Each case gets a new back end, so a scripted answer cannot carry over to a later case
        // with the same request.
        InProcessBackEnd backEnd(BackEndScript().answer(c.request, c.reply));
        EXPECT_EQ(c.call(*getPlatform()), c.expected);
    }
}

TEST(Catalogue, ReplyFailuresRaiseTheirMessages) {
    struct Case {
        const char* request;
        const char* reply;
        std::function<void(Platform&)> call;
        const char* message;
    };
    // Where a reply is either a result or an error text, anything unexpected becomes the message
    // itself: "(1, 2)" lacks the GDimension prefix, and "OK" is not "ok". The other requests
    // expect a value, so their message comes from the number or size parser.
    const Case cases[] = {
        {"GImage.create", "Can't open x.png", [](Platform& p) { p.createGImage(OBJ, "x.png"); },
         "Can't open x.png"},
        {"GImage.create", "(1, 2)", [](Platform& p) { p.createGImage(OBJ, "x.png"); }, "(1, 2)"},
        {"GTimer.pause", "OK", [](Platform& p) { p.pause(1); }, "OK"},
        {"Sound.create", "no sound", [](Platform& p) { p.createSound(SOUND, "s"); }, "no sound"},
        {"GWindow.getScreenWidth", "wide", [](Platform& p) { p.getScreenWidth(); },
         "stringToReal: Illegal floating-point format (wide)"},
        {"GSlider.getValue", "1.5", [](Platform& p) { p.getValue(OBJ); },
         "stringToInteger: Illegal integer format (1.5)"},
        {"GLabel.getGLabelSize", "GDimension(1 2)", [](Platform& p) { p.getGLabelSize(OBJ); },
         "Found \"2\" when expecting \",\""},
        {"GInteractor.getSize", "", [](Platform& p) { p.getSize(OBJ); },
         "Found \"\" when expecting \"GDimension\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request + std::string(" <- ") + c.reply);
        InProcessBackEnd backEnd(BackEndScript().answer(c.request, c.reply));
        // failureOf gives "(no failure)" when nothing is raised, so a call that accepts the bad
        // reply fails this comparison too.
        EXPECT_EQ(failureOf([&] { c.call(*getPlatform()); }), c.message);
    }
}

TEST(Catalogue, ConsoleLineAndEventsBeforeIt) {
    // Being static, the list can be used by the handler without a capture. It also keeps its
    // contents if the test is repeated in one process, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    InProcessBackEnd backEnd(
        BackEndScript().event("keyTyped(\"0x1\", 1, 0, 65, 65)").typed("set A1 = 2"));
    // Must be set before getConsoleLine, because the event arrives ahead of the typed line and is
    // handed over during that wait.
    setEventLineHandler([](const std::string& payload) { seen.push_back(payload); });
    EXPECT_EQ(getConsoleLine(), "set A1 = 2");
    EXPECT_EQ(seen, std::vector<std::string>{"keyTyped(\"0x1\", 1, 0, 65, 65)"});
    // The handler is shared by the whole process; resetting it keeps later tests from adding to
    // this list.
    setEventLineHandler(nullptr);
}

}  // namespace
