/*
 * Plays the other side of the program's request protocol from a script, without a display.
 * BackEndScript collects steps, triggers and fixed answers, from text or from chained calls, and
 * ScriptedBackEnd plays them. handle() takes one request through logging, triggers, remembered
 * widget state and, if the program waits for a result, a reply; serve() runs it in a loop over two
 * descriptors. nextStep is the one cursor through the steps, moved on by typed-line and event
 * requests alike, while closed, dead and holding decide whether anything more is said. start()
 * belongs before the first request, as serve() does it.
 */
#include "tests/support/scripted_back_end.h"

#include <errno.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/request_table.h"
#include "tests/support/test_helpers.h"

namespace scripted {

int characterCount(const std::string& text) {
    int count = 0;
    // The bytes must be unsigned for these comparisons, since plain char may be negative. "é" in
    // UTF-8 is 0xC3 0xA9: the first byte counts, the second does not, so it is one character.
    for (unsigned char c : text) {
        if (c < 0x80 || c > 0xBF)
            count++;
    }
    return count;
}

int labelWidth(const std::string& text) {
    return CHAR_WIDTH * characterCount(text);
}

}  // namespace scripted

namespace {

std::string dimension(int width, int height) {
    std::ostringstream out;
    out << "GDimension(" << width << ", " << height << ")";
    return out.str();
}

// Text that does not start with a number, or whose number does not fit an int, gives 0. Trailing
// text is ignored, so "12.5" gives 12.
int toInt(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

// Requests that the program follows with a wait for exactly one result line, as the program's
// own table of requests marks them.
bool isWaiting(const std::string& name) {
    // Built on the first call and kept, so the program's table is read only once.
    static const std::set<std::string> names = [] {
        std::vector<std::string> waiting = programWaitingRequestNames();
        return std::set<std::string>(waiting.begin(), waiting.end());
    }();
    return names.count(name) > 0;
}

ScriptStep parseStep(const std::string& directive) {
    std::string word = directive.substr(0, directive.find(' '));
    // "@event a b" splits into "@event" and "a b", with later blanks kept. A directive without a
    // blank has an empty rest, and the size test keeps substr within the text.
    std::string rest = directive.size() > word.size() ? directive.substr(word.size() + 1) : "";
    if (word == "@event")
        return {ScriptStep::EVENT, rest};
    if (word == "@line")
        return {ScriptStep::LINE, rest};
    if (word == "@close")
        return {ScriptStep::CLOSE, ""};
    if (word == "@die")
        return {ScriptStep::DIE, ""};
    if (word == "@hold")
        return {ScriptStep::HOLD, ""};
    throw std::runtime_error("scripted back end: unknown directive: " + directive);
}

}  // namespace

void parseRequestLine(const std::string& line, std::string& name, std::vector<std::string>& args) {
    args.clear();
    size_t open = line.find('(');
    name = line.substr(0, open);
    if (open == std::string::npos)
        return;
    // The last ')' closes the call, so parentheses inside an argument do no harm:
    // GLabel.create("id", "a(b)") has the arguments id and a(b). If it is missing, the arguments
    // run to the end of the line.
    size_t end = line.rfind(')');
    if (end == std::string::npos || end < open)
        end = line.size();
    size_t i = open + 1;
    while (i < end) {
        std::string arg;
        if (line[i] == '"') {
            // Quoted: decode up to the closing quote that is not escaped.
            i++;
            while (i < end && line[i] != '"') {
                char c = line[i++];
                // A backslash with nothing after it before the end is kept as an ordinary
                // character.
                if (c != '\\' || i >= end) {
                    arg += c;
                    continue;
                }
                char e = line[i++];
                switch (e) {
                    case 'a':
                        arg += '\a';
                        break;
                    case 'b':
                        arg += '\b';
                        break;
                    case 't':
                        arg += '\t';
                        break;
                    case 'n':
                        arg += '\n';
                        break;
                    case 'v':
                        arg += '\v';
                        break;
                    case 'f':
                        arg += '\f';
                        break;
                    case 'r':
                        arg += '\r';
                        break;
                    default:
                        if (e >= '0' && e <= '7') {
                            // Octal codes have no terminator ("\042", or a shorter "\42"
                            // followed by a digit): take digits only while the value still
                            // fits a byte (up to three).
                            int code = e - '0';
                            // "\0421" goes 0, 4, 34 and stops after three digits, giving a double
                            // quote followed by "1". "\477" goes 4, 39 and stops because 319 would
                            // not fit, giving byte 39 followed by "7".
                            for (int k = 0; k < 2 && i < end && line[i] >= '0' && line[i] <= '7' &&
                                            code * 8 + (line[i] - '0') <= 255;
                                 k++) {
                                code = code * 8 + (line[i++] - '0');
                            }
                            arg += static_cast<char>(code & 0xFF);
                        } else {
                            // Any other escaped character stands for itself, which covers the
                            // escaped quote and the escaped backslash.
                            arg += e;
                        }
                }
            }
            i++;  // closing quote
        } else {
            // An unquoted argument ends only at a comma with a blank, so "1,2" stays one argument.
            size_t stop = line.find(", ", i);
            if (stop == std::string::npos || stop > end)
                stop = end;
            arg = line.substr(i, stop - i);
            i = stop;
        }
        args.push_back(arg);
        // Something must be skipped here in either case, or the loop could stand still. For
        // "a","b" the step over the bare comma reaches the second quote, and both arguments are
        // found.
        if (line.compare(i, 2, ", ") == 0) {
            i += 2;
        } else if (i < end) {
            i++;  // a bare "," or stray text after a quoted argument
        }
    }
}

// Turns each line of the text into a step, a trigger, an answer or a setting. The order of the
// tests matters: "@@" and "@#" have to be caught before parseStep sees them, as it throws on words
// it does not know. An empty line is not skipped but stands for an empty typed line.
BackEndScript BackEndScript::parse(const std::string& text) {
    BackEndScript script;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] != '@') {
            script.typed(line);
        } else if (line.compare(0, 2, "@@") == 0) {
            // Drops one of the two signs, so "@@home" types "@home".
            script.typed(line.substr(1));
        } else if (line.compare(0, 2, "@#") == 0) {
            continue;
        } else if (line == "@crlf") {
            script.crlf();
        } else if (line.compare(0, 8, "@answer ") == 0) {
            std::string rest = line.substr(8);
            // Only the first blank separates, so the answer may hold blanks itself. Without one
            // the answer is empty.
            size_t blank = rest.find(' ');
            std::string name = rest.substr(0, blank);
            script.answer(name, blank == std::string::npos ? "" : rest.substr(blank + 1));
        } else if (line.compare(0, 4, "@on ") == 0) {
            std::string rest = line.substr(4);
            size_t blank = rest.find(' ');
            if (blank == std::string::npos) {
                throw std::runtime_error("scripted back end: @on without a step: " + line);
            }
            std::string target = rest.substr(0, blank);
            int occurrence = 1;
            // "@on GTimer.pause:2 @die" fires at the second pause. A count that is no number
            // becomes 0, and since requests are counted from 1 such a trigger never fires, except
            // for "start", where the count is not looked at.
            size_t colon = target.rfind(':');
            if (colon != std::string::npos) {
                occurrence = toInt(target.substr(colon + 1));
                target = target.substr(0, colon);
            }
            script.on(target, parseStep(rest.substr(blank + 1)), occurrence);
        } else {
            script.steps.push_back(parseStep(line));
        }
    }
    return script;
}

BackEndScript& BackEndScript::typed(const std::string& line) {
    steps.push_back({ScriptStep::TYPED, line});
    return *this;
}

BackEndScript& BackEndScript::event(const std::string& payload) {
    steps.push_back({ScriptStep::EVENT, payload});
    return *this;
}

BackEndScript& BackEndScript::line(const std::string& text) {
    steps.push_back({ScriptStep::LINE, text});
    return *this;
}

BackEndScript& BackEndScript::close() {
    steps.push_back({ScriptStep::CLOSE, ""});
    return *this;
}

BackEndScript& BackEndScript::die() {
    steps.push_back({ScriptStep::DIE, ""});
    return *this;
}

BackEndScript& BackEndScript::on(const std::string& requestName, ScriptStep step, int occurrence) {
    triggers.push_back({requestName, occurrence, step});
    return *this;
}

BackEndScript& BackEndScript::answer(const std::string& requestName, const std::string& text) {
    // A later answer for the same request name replaces the earlier one.
    answers[requestName] = text;
    return *this;
}

BackEndScript& BackEndScript::crlf() {
    useCrlf = true;
    return *this;
}

ScriptedBackEnd::ScriptedBackEnd(BackEndScript script) : script(std::move(script)) {}

void ScriptedBackEnd::setTranscriptFile(const std::string& path) {
    // Binary mode keeps line ends as they are written, on every platform.
    transcriptFile.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

void ScriptedBackEnd::setRequestLogFile(const std::string& path) {
    requestLogFile.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

void ScriptedBackEnd::writeLine(std::string& out, const std::string& line) const {
    // A line break inside a reply would split it in two; a blank stands in for it.
    for (char c : line)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    out += script.useCrlf ? "\r\n" : "\n";
}

void ScriptedBackEnd::appendTranscript(const std::string& text) {
    consoleText += text;
    if (transcriptFile.is_open()) {
        transcriptFile << text;
        // Flushed each time, so that another process can read the transcript during the run and a
        // sudden kill does not lose what was shown.
        transcriptFile.flush();
    }
}

// Appends to out or sets a flag, but never ends the request itself: the callers have to check
// dead, closed and holding afterwards.
void ScriptedBackEnd::runStep(const ScriptStep& step, std::string& out) {
    switch (step.kind) {
        case ScriptStep::EVENT:
            writeLine(out, "event:" + step.text);
            break;
        case ScriptStep::LINE:
            writeLine(out, step.text);
            break;
        case ScriptStep::CLOSE:
            writeLine(out, "event:lastWindowClosed");
            closed = true;
            // Moves the cursor to the end, so steps after a close are not played by later
            // requests.
            nextStep = script.steps.size();
            break;
        case ScriptStep::DIE:
            // Writes nothing. Lines already in out are still returned, so an event triggered just
            // before the death reaches the program.
            dead = true;
            break;
        case ScriptStep::HOLD:
            holding = true;
            break;
        case ScriptStep::TYPED:
            break;  // only played by typedLine
    }
}

std::string ScriptedBackEnd::start() {
    std::string out;
    for (const BackEndScript::Trigger& trigger : script.triggers) {
        if (dead)
            break;
        if (trigger.requestName == "start")
            runStep(trigger.step, out);
    }
    return out;
}

// Answers a wait for a typed line. The steps event x and typed hi give "event:x" and then
// "result:hi", and "hi" is echoed in the transcript. closedBefore is the state from before this
// request's triggers, so a window that one of them has just closed is not announced twice.
void ScriptedBackEnd::typedLine(std::string& out, bool closedBefore) {
    if (closedBefore) {
        // The program went on waiting after the last window closed: say it once more, then
        // end the pipes so that it cannot wait forever.
        writeLine(out, "event:lastWindowClosed");
        dead = true;
        return;
    }
    while (!dead && !closed && !holding && nextStep < script.steps.size()) {
        const ScriptStep& step = script.steps[nextStep++];
        if (step.kind == ScriptStep::TYPED) {
            writeLine(out, "result:" + step.text);
            appendTranscript(step.text + "\n");
            return;
        }
        runStep(step, out);
    }
    if (dead || closed || holding)
        return;  // died, held, or a @close step has just said it
    // The script has run out: the closed window takes the place of a result. If the program asks
    // for a line yet again, the branch at the top ends the back end.
    writeLine(out, "event:lastWindowClosed");
    closed = true;
}

void ScriptedBackEnd::waitForEvent(std::string& out, bool closeWhenNone) {
    // At this point out holds what the triggers of this request wrote, and an event from there
    // counts as well.
    bool gaveEvent = out.find("event:") != std::string::npos;
    // Stops in front of a typed step without consuming it, so that it is still there for the next
    // request for a line.
    while (!dead && !closed && !holding && nextStep < script.steps.size() &&
           script.steps[nextStep].kind != ScriptStep::TYPED) {
        const ScriptStep& step = script.steps[nextStep++];
        if (step.kind == ScriptStep::EVENT || step.kind == ScriptStep::CLOSE)
            gaveEvent = true;
        runStep(step, out);
    }
    if (dead || holding)
        return;
    if (!gaveEvent && closeWhenNone && !closed) {
        // Nothing will ever happen: the user closes the window.
        writeLine(out, "event:lastWindowClosed");
        closed = true;
    }
    // The empty result ends the wait and comes after the events, so a single event e gives
    // "event:e" and then "result:".
    writeLine(out, "result:");
}

std::string ScriptedBackEnd::answerFor(const std::string& name,
                                       const std::vector<std::string>& args, std::string& out) {
    auto arg = [&args](size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (name == "GWindow.getScreenWidth")
        return std::to_string(scripted::SCREEN_WIDTH);
    if (name == "GWindow.getScreenHeight")
        return std::to_string(scripted::SCREEN_HEIGHT);
    if (name == "GTimer.pause" || name == "Sound.create")
        return "ok";
    if (name == "GImage.create") {
        return dimension(scripted::IMAGE_WIDTH, scripted::IMAGE_HEIGHT);
    }
    if (name == "GLabel.getFontAscent")
        return std::to_string(scripted::FONT_ASCENT);
    if (name == "GLabel.getFontDescent")
        return std::to_string(scripted::FONT_DESCENT);
    if (name == "GLabel.getGLabelSize") {
        // Reading a missing key creates an empty entry, so an unknown label has width 0. "abc"
        // gives GDimension(21, 15).
        return dimension(scripted::labelWidth(labels[arg(0)]), scripted::LINE_HEIGHT);
    }
    if (name == "GCheckBox.isSelected")
        return selected[arg(0)] ? "true" : "false";
    if (name == "GSlider.getValue")
        return std::to_string(sliderValues[arg(0)]);
    if (name == "GTextField.getText")
        return fieldTexts[arg(0)];
    if (name == "GChooser.getSelectedItem")
        return chooserSelection[arg(0)];
    if (name == "GInteractor.getSize") {
        // An id that was never created has an empty kind and gets the size 0 by 0. Otherwise the
        // width follows the content: a button "OK" is 2 * 7 + 20 = 34 wide, and a chooser takes
        // its widest item, so "One" and "Three" give 35 + 30 = 65.
        const std::string& kind = interactorKinds[arg(0)];
        int width = 0;
        if (kind == "button" || kind == "checkbox") {
            width = scripted::labelWidth(labels[arg(0)]) + 20;
        } else if (kind == "slider") {
            width = 150;
        } else if (kind == "textfield") {
            width = scripted::CHAR_WIDTH * fieldColumns[arg(0)] + 10;
        } else if (kind == "chooser") {
            for (const std::string& item : chooserItems[arg(0)]) {
                width = std::max(width, scripted::labelWidth(item));
            }
            width += 30;
        }
        return dimension(width, kind.empty() ? 0 : scripted::INTERACTOR_HEIGHT);
    }
    (void)out;
    return "";  // File.openFileDialog: no file chosen
}

// The triggers run before the state is updated and before any answer, so their lines come first in
// the reply. The request is logged ahead of them and is therefore on record even if it brings the
// death.
std::string ScriptedBackEnd::handle(const std::string& requestLine) {
    std::string out;
    if (dead)
        return out;
    requestLines.push_back(requestLine);
    if (requestLogFile.is_open()) {
        requestLogFile << requestLine << '\n';
        requestLogFile.flush();
    }

    std::string name;
    std::vector<std::string> args;
    parseRequestLine(requestLine, name, args);
    auto arg = [&args](size_t i) { return i < args.size() ? args[i] : std::string(); };

    const bool closedBefore = closed;  // a trigger of this request may close the window
    // Requests are counted per name, also while holding. Triggers still run then, so a script can
    // let a hung back end die later.
    int count = ++requestCounts[name];
    for (const BackEndScript::Trigger& trigger : script.triggers) {
        if (dead)
            return out;
        if (trigger.requestName == name && trigger.occurrence == count)
            runStep(trigger.step, out);
    }
    // While holding, the state below is not updated either, so printed text no longer reaches the
    // transcript.
    if (dead || holding)
        return out;

    // State the answers depend on.
    if (name == "GLabel.create" || name == "GLabel.setLabel") {
        labels[arg(0)] = arg(1);
    } else if (name == "GButton.create" || name == "GCheckBox.create") {
        labels[arg(0)] = arg(1);
        interactorKinds[arg(0)] = name == "GButton.create" ? "button" : "checkbox";
    } else if (name == "GCheckBox.setSelected") {
        selected[arg(0)] = arg(1) == "true";
    } else if (name == "GSlider.create") {
        sliderValues[arg(0)] = toInt(arg(3));
        interactorKinds[arg(0)] = "slider";
    } else if (name == "GSlider.setValue") {
        sliderValues[arg(0)] = toInt(arg(1));
    } else if (name == "GTextField.create") {
        fieldColumns[arg(0)] = toInt(arg(1));
        interactorKinds[arg(0)] = "textfield";
    } else if (name == "GTextField.setText") {
        fieldTexts[arg(0)] = arg(1);
    } else if (name == "GChooser.create") {
        interactorKinds[arg(0)] = "chooser";
    } else if (name == "GChooser.addItem") {
        chooserItems[arg(0)].push_back(arg(1));
        // The first item added becomes the selection until the program sets another one.
        if (chooserItems[arg(0)].size() == 1)
            chooserSelection[arg(0)] = arg(1);
    } else if (name == "GChooser.setSelectedItem") {
        chooserSelection[arg(0)] = arg(1);
    } else if (name == "PYMConsole.print") {
        appendTranscript(arg(0));
    } else if (name == "PYMConsole.println") {
        appendTranscript("\n");
    }

    // The other requests get no result line, because the program does not read one for them. Their
    // triggered lines are still returned.
    if (!isWaiting(name))
        return out;
    auto answer = script.answers.find(name);
    // A fixed answer comes before all built-in behaviour. Given for PYMConsole.getLine, it leaves
    // the typed steps unplayed and adds nothing to the transcript.
    if (answer != script.answers.end()) {
        writeLine(out, "result:" + answer->second);
    } else if (name == "PYMConsole.getLine") {
        typedLine(out, closedBefore);
    } else if (name == "GEvent.getNextEvent") {
        waitForEvent(out, false);
    } else if (name == "GEvent.waitForEvent" || name == "GEvent.waitForClick") {
        // The program waits again although it has been told of the closed window: it is told once
        // more, and the death then ends the wait for good.
        if (closedBefore) {
            writeLine(out, "event:lastWindowClosed");
            dead = true;
        } else {
            waitForEvent(out, true);
        }
    } else {
        writeLine(out, "result:" + answerFor(name, args, out));
    }
    return out;
}

using test_helpers::writeAll;

bool ScriptedBackEnd::serve(int requestFd, int replyFd) {
    // The result is false only for a death. A failed write at start-up counts as the end of the
    // stream and gives true.
    if (!writeAll(replyFd, start()) || dead)
        return !dead;
    std::string partial;
    char buffer[4096];
    while (true) {
        ssize_t n = read(requestFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        for (ssize_t i = 0; i < n; i++) {
            // A request may be spread over several reads, so its beginning is kept in partial
            // until the line end arrives. Text left without a line end when the stream stops is
            // not handled.
            if (buffer[i] != '\n') {
                partial += buffer[i];
                continue;
            }
            std::string reply = handle(partial);
            partial.clear();
            // Written before the check for death, so that the last lines still go out. Requests
            // that remain in the buffer after a death are dropped.
            writeAll(replyFd, reply);
            if (dead)
                return false;
        }
    }
}
