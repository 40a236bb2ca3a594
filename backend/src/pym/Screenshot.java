package pym;

import java.awt.GraphicsEnvironment;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

/** "--screenshot FILE": writes a picture of the whole screen as PNG (used by the tests). */
public final class Screenshot {
    private Screenshot() {}

    static void main(String[] args) {
        if (args.length < 1) {
            System.err.println("usage: java -jar pym.jar --screenshot FILE.png");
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
