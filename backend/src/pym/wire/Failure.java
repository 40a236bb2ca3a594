package pym.wire;

/** A request that cannot be carried out; the message is what the program is told. */
public final class Failure extends Exception {
    private static final long serialVersionUID = 1L;

    public Failure(String message) {
        super(message);
    }
}
