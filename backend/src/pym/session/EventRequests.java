package pym.session;

import pym.wire.EventHub;
import pym.wire.Request;
import pym.wire.RequestType;

/** The requests that hand out the events held for the program. */
public enum EventRequests implements RequestType<Session> {
    GET_NEXT_EVENT("GEvent.getNextEvent", "", WAITS | MAY_BLOCK),
    WAIT_FOR_EVENT("GEvent.waitForEvent", "", WAITS | MAY_BLOCK),
    WAIT_FOR_CLICK("GEvent.waitForClick", "", WAITS | MAY_BLOCK);

    private final Form form;

    EventRequests(String name, String kinds, int flags) {
        form = new Form(name, kinds, flags);
    }

    @Override
    public Form form() {
        return form;
    }

    @Override
    public boolean answersAtOnce(Session s, Request r) {
        return this == GET_NEXT_EVENT;
    }

    /** Writes the held events and the result itself; nothing when the input ended first. */
    @Override
    public String handle(Session s, Request r) throws InterruptedException {
        s.events.handOut(switch (this) {
            case GET_NEXT_EVENT -> EventHub.Wait.NONE;
            case WAIT_FOR_EVENT -> EventHub.Wait.ANY;
            case WAIT_FOR_CLICK -> EventHub.Wait.CLICK;
        });
        return null;
    }
}
