package pym.picture;

/**
 * The frozen bands of a picture given as a grid of colours (character cells or pixels): the
 * rows at the top and the columns at the left whose every cell has the colour of the top-left
 * one, as a sheet's column letters and row numbers have. None when that colour is white (never
 * filled), when the grid is less than two cells either way, or when it is all of one colour.
 */
public final class FrozenBands {
    /** The colour of one cell of the grid, as 0xRRGGBB. */
    public interface Colours {
        int at(int column, int row);
    }

    private FrozenBands() {}

    /** The bands as {rows at the top, columns at the left}. */
    public static int[] find(int columns, int rows, Colours colours) {
        if (columns < 2 || rows < 2) {
            return new int[] {0, 0};
        }
        int corner = colours.at(0, 0);
        if (corner == TextPicture.WHITE) {
            return new int[] {0, 0};
        }
        int top = 0;
        while (top < rows && rowIs(top, corner, columns, colours)) {
            top++;
        }
        int left = 0;
        while (left < columns && columnIs(left, corner, rows, colours)) {
            left++;
        }
        if (top == rows || left == columns) {
            return new int[] {0, 0};
        }
        return new int[] {top, left};
    }

    private static boolean rowIs(int row, int rgb, int columns, Colours colours) {
        for (int c = 0; c < columns; c++) {
            if (colours.at(c, row) != rgb) {
                return false;
            }
        }
        return true;
    }

    private static boolean columnIs(int column, int rgb, int rows, Colours colours) {
        for (int r = 0; r < rows; r++) {
            if (colours.at(column, r) != rgb) {
                return false;
            }
        }
        return true;
    }
}
