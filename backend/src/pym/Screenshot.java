package pym;

import java.awt.GraphicsEnvironment;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

/**
 * Writes a picture of the whole screen as PNG (used by the tests):
 * "java -cp pym.jar pym.Screenshot FILE.png". A main class of its own, so that the back end's
 * command line never takes the program's name for this tool's option.
 */
public final class Screenshot {
    private Screenshot() {}

    public static void main(String[] args) {
        if (args.length != 1) {
            System.err.println("usage: java -cp pym.jar pym.Screenshot FILE.png");
            System.exit(2);
        }
        try {
            Rectangle all = GraphicsEnvironment.getLocalGraphicsEnvironment()
                    .getDefaultScreenDevice().getDefaultConfiguration().getBounds();
            BufferedImage img = new Robot().createScreenCapture(all);
            ImageIO.write(img, "png", new File(args[0]));
            System.exit(0);
        } catch (Exception e) {
            System.err.println("screenshot failed: " + e);
            System.exit(1);
        }
    }
}
