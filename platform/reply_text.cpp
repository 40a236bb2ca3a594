/*
 * Reads values back from reply text token by token, with parseDimension taking both its numbers
 * through scanSignedReal.
 */
#include "platform/reply_text.h"

#include "lib/string_utils.h"
#include "lib/token_scanner.h"

GDimension parseDimension(const std::string& text) {
    TokenScanner scanner(text);
    scanner.numberMode();
    scanner.skipSpaces();
    scanner.expectToken("GDimension");
    scanner.expectToken("(");
    double width = scanSignedReal(scanner);
    scanner.expectToken(",");
    double height = scanSignedReal(scanner);
    scanner.expectToken(")");
    return GDimension(width, height);
}

double scanSignedReal(TokenScanner& scanner) {
    std::string token = scanner.readToken();
    // The scanner splits "-3" into "-" and "3"; joining them before conversion gives stringToReal
    // the whole "-3".
    if (token == "-")
        token += scanner.readToken();
    return stringToReal(token);
}

int scanSignedInteger(TokenScanner& scanner) {
    std::string token = scanner.readToken();
    if (token == "-")
        token += scanner.readToken();
    return stringToInteger(token);
}
