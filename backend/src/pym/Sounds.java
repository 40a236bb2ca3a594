package pym;

import java.io.File;
import java.io.IOException;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import javax.sound.sampled.AudioInputStream;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.Clip;
import javax.sound.sampled.LineUnavailableException;
import javax.sound.sampled.UnsupportedAudioFileException;

/** Sounds loaded from files; played where the machine has an audio device. */
final class Sounds {
    private static final class Sound {
        final File file;
        Clip clip;

        Sound(File file) {
            this.file = file;
        }
    }

    private static final Map<String, Sound> SOUNDS = new ConcurrentHashMap<>();

    private Sounds() {}

    private static Sound sound(String id) throws Failure {
        Sound s = SOUNDS.get(id);
        if (s == null) {
            throw new Failure("no sound with id \"" + id + "\"");
        }
        return s;
    }

    private static void play(Sound s, boolean loop) throws Failure {
        try {
            if (s.clip == null) {
                try (AudioInputStream in = AudioSystem.getAudioInputStream(s.file)) {
                    Clip c = AudioSystem.getClip();
                    c.open(in);
                    s.clip = c;
                }
            }
            s.clip.stop();
            s.clip.setFramePosition(0);
            if (loop) {
                s.clip.loop(Clip.LOOP_CONTINUOUSLY);
            } else {
                s.clip.start();
            }
        } catch (LineUnavailableException | IllegalArgumentException e) {
            throw new Failure("no audio device to play " + s.file + " on");
        } catch (UnsupportedAudioFileException | IOException e) {
            throw new Failure("cannot play " + s.file + ": " + e.getMessage());
        }
    }

    private static void close(Sound s) {
        if (s != null && s.clip != null) {
            s.clip.close();
        }
    }

    /** Carries out one request of the catalogue's sounds, chosen by its name. */
    static String run(Request r) throws Failure, InterruptedException {
        switch (r.name) {
            case "Sound.create": {
                String name = r.raw(1);
                File f = new File(name);
                if (!f.isFile()) {
                    File alt = new File("sounds", name);
                    if (alt.isFile()) {
                        f = alt;
                    } else {
                        throw new Failure("cannot find the sound file " + name);
                    }
                }
                try (AudioInputStream in = AudioSystem.getAudioInputStream(f)) {
                    in.getFormat();
                } catch (UnsupportedAudioFileException e) {
                    throw new Failure("the sound file " + name + " is not in a known audio format");
                } catch (IOException e) {
                    throw new Failure("cannot read the sound file " + name + ": " + e.getMessage());
                }
                close(SOUNDS.put(r.id(0), new Sound(f)));
                return "ok";
            }
            case "Sound.delete": {
                close(SOUNDS.remove(r.id(0)));
                return null;
            }
            case "Sound.play": {
                play(sound(r.id(0)), false);
                return null;
            }
            case "startSound": {
                play(sound(r.id(0)), true);
                return null;
            }
            case "stopSound": {
                Sound s = sound(r.id(0));
                if (s.clip != null) {
                    s.clip.stop();
                }
                return null;
            }
            default:
                throw new Failure("no handler for " + r.name);
        }
    }
}
