package pym.session;

import java.util.concurrent.atomic.AtomicInteger;

import static pym.test.Checks.check;
import static pym.test.Checks.finish;

/**
 * When the back end gives its memory back: once per idle wait for a typed line after work,
 * never while lines keep coming. Run as a program; prints each failed check and ends with
 * status 1 when there was one.
 */
final class IdleCollectionTest {
    private IdleCollectionTest() {}

    public static void main(String[] args) throws Exception {
        anIdleWaitAfterWorkCollectsOnce();
        waitsThatEndSoonCollectNothing();
        theFullCollectionTrimsOnThisMachine();
        finish();
    }

    /** Waits up to 10 s for the count to reach n. */
    private static void awaitCount(AtomicInteger count, int n) throws InterruptedException {
        long end = System.nanoTime() + 10_000_000_000L;
        while (count.get() < n && System.nanoTime() < end) {
            Thread.sleep(5);
        }
    }

    private static void anIdleWaitAfterWorkCollectsOnce() throws InterruptedException {
        AtomicInteger collections = new AtomicInteger();
        IdleCollection idle = new IdleCollection(20_000_000L, collections::incrementAndGet);
        // The start is work: the first idle wait collects.
        idle.waitingForLine();
        awaitCount(collections, 1);
        check("collections in the first idle wait", 1, collections.get());
        Thread.sleep(200);
        check("collections while the same wait goes on", 1, collections.get());
        // A line came (work), and the next wait turns idle: once more.
        idle.lineCame();
        idle.waitingForLine();
        awaitCount(collections, 2);
        Thread.sleep(200);
        check("collections after a second idle wait", 2, collections.get());
    }

    private static void waitsThatEndSoonCollectNothing() throws InterruptedException {
        AtomicInteger collections = new AtomicInteger();
        IdleCollection idle = new IdleCollection(2_000_000_000L, collections::incrementAndGet);
        for (int i = 0; i < 100; i++) {
            idle.waitingForLine();
            idle.lineCame();
        }
        Thread.sleep(100);
        check("collections while lines keep coming", 0, collections.get());
    }

    private static void theFullCollectionTrimsOnThisMachine() {
        IdleCollection.FullCollection full = new IdleCollection.FullCollection();
        full.run();
        check("the C library's heap trimmed after a collection", true, full.trims());
    }
}
