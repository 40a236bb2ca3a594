package pym.model;

/**
 * What a window draws onto besides its own model: an off-screen picture, a terminal's text
 * picture, a piped session's plain picture. Called by the requests, one at a time.
 */
public interface Picture {
    /** Everything drawn so far is gone. */
    void clear();

    /** Draws one object for good, as it is now. */
    void draw(Shape s);
}
