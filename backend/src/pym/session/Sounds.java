package pym.session;

import java.io.File;
import java.io.IOException;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import javax.sound.sampled.AudioInputStream;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.Clip;
import javax.sound.sampled.LineUnavailableException;
import javax.sound.sampled.UnsupportedAudioFileException;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;

/** A session's sounds, loaded from files; played where the machine has an audio device. */
public final class Sounds {
    /** The sound requests. */
    enum Requests implements RequestType<Session> {
        CREATE("Sound.create", "IW", WAITS),
        DELETE("Sound.delete", "I", 0),
        PLAY("Sound.play", "I", 0),
        START("startSound", "I", 0),
        STOP("stopSound", "I", 0);

        private final Form form;

        Requests(String name, String kinds, int flags) {
            form = new Form(name, kinds, flags);
        }

        @Override
        public Form form() {
            return form;
        }

        @Override
        public String handle(Session session, Request r) throws Failure {
            Sounds s = session.sounds;
            return switch (this) {
                case CREATE -> s.create(r.id(0), r.raw(1));
                case DELETE -> {
                    close(s.sounds.remove(r.id(0)));
                    yield null;
                }
                case PLAY -> {
                    play(s.sound(r.id(0)), false);
                    yield null;
                }
                case START -> {
                    play(s.sound(r.id(0)), true);
                    yield null;
                }
                case STOP -> {
                    Sound sound = s.sound(r.id(0));
                    if (sound.clip != null) {
                        sound.clip.stop();
                    }
                    yield null;
                }
            };
        }
    }

    private static final class Sound {
        final File file;
        Clip clip;

        Sound(File file) {
            this.file = file;
        }
    }

    private final Map<String, Sound> sounds = new ConcurrentHashMap<>();

    private Sound sound(String id) throws Failure {
        Sound s = sounds.get(id);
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

    /** Loads the sound file (as given, or in the folder "sounds"): "ok", or a failure. */
    private String create(String id, String name) throws Failure {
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
        close(sounds.put(id, new Sound(f)));
        return "ok";
    }
}
