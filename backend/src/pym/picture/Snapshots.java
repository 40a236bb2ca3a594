package pym.picture;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.List;
import javax.imageio.ImageIO;
import pym.wire.Wire;

/** The windows' pictures written as PNG files, for the tests that look at them. */
public final class Snapshots {
    private Snapshots() {}

    /**
     * Writes each picture as DIR/window-N.png, N from 1 in the order given; a picture that
     * cannot be written is told on the wire's standard error.
     */
    public static void write(Path directory, List<BufferedImage> pictures, Wire wire) {
        File dir = directory.toFile();
        dir.mkdirs();
        for (int i = 0; i < pictures.size(); i++) {
            File f = new File(dir, "window-" + (i + 1) + ".png");
            File part = new File(dir, "window-" + (i + 1) + ".png.part");
            try {
                // Written aside and renamed, so that a reader never sees half a picture.
                if (!ImageIO.write(pictures.get(i), "png", part)) {
                    throw new IOException("no PNG writer");
                }
                Files.move(part.toPath(), f.toPath(), StandardCopyOption.REPLACE_EXISTING,
                        StandardCopyOption.ATOMIC_MOVE);
            } catch (IOException e) {
                wire.warn("cannot write the snapshot " + f + ": " + e.getMessage());
            }
        }
    }
}
