package pym;

/** A request that cannot be carried out; the message is what the program is told. */
final class Failure extends Exception {
    private static final long serialVersionUID = 1L;

    Failure(String message) {
        super(message);
    }
}
