package pym;

import pym.session.Catalogue;

/**
 * Prints the name of every request the catalogue defines, one a line, in ascending order:
 * "java -cp pym.jar pym.ListRequests". The catalogue contract test compares them with the
 * program's requests.
 */
public final class ListRequests {
    private ListRequests() {}

    public static void main(String[] args) {
        if (args.length != 0) {
            System.err.println("usage: java -cp pym.jar pym.ListRequests");
            System.exit(2);
        }
        Catalogue.list(System.out);
    }
}
