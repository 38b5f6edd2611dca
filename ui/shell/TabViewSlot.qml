import QtQuick
import Tavrick.App

// Room for one tab's view, or the empty state when no repository is open. Built across
// frames, so a new tab never holds the window for a whole view's worth; hidden until the
// content view brings it forward.
Loader {
    id: slot

    property RebaseSession session
    signal openRepoRequested()

    asynchronous: true
    visible: false

    function load(session) {
        // The view goes before the session changes, so it never shows another tab's session.
        sourceComponent = undefined
        slot.session = session
        sourceComponent = session ? repositoryComponent : emptyComponent
    }
    function clear() {
        sourceComponent = undefined
        session = null
    }

    Component {
        id: repositoryComponent
        RepositoryView {
            session: slot.session
            onOpenRepoRequested: slot.openRepoRequested()
        }
    }
    Component {
        id: emptyComponent
        EmptyState {
            onOpenRequested: slot.openRepoRequested()
        }
    }
}
