  // ---- app: the application's identity and how it was installed --------------

  // The kinds of installer getBundleType() may answer.
  const BundleType = Object.freeze({
    Nsis: 'nsis',
    Msi: 'msi',
    Deb: 'deb',
    Rpm: 'rpm',
    AppImage: 'appimage',
    App: 'app'
  })

  async function getName() {
    return invoke('plugin:app|name')
  }

  async function getVersion() {
    return invoke('plugin:app|version')
  }

  async function getIdentifier() {
    return invoke('plugin:app|identifier')
  }

  async function getShellVersion() {
    return invoke('plugin:app|shell_version')
  }

  // One of BundleType, or null for a program no installer delivered.
  async function getBundleType() {
    return invoke('plugin:app|bundle_type')
  }

  async function supportsMultipleWindows() {
    return invoke('plugin:app|supports_multiple_windows')
  }

  // The functions below call commands that no capability of the launcher
  // grants: the core refuses them, and their promises reject with its text.

  async function show() {
    return invoke('plugin:app|app_show')
  }

  async function hide() {
    return invoke('plugin:app|app_hide')
  }

  // 'light', 'dark', or null to follow the system.
  async function setTheme(theme) {
    return invoke('plugin:app|set_app_theme', { theme })
  }

  async function setDockVisibility(visible) {
    return invoke('plugin:app|set_dock_visibility', { visible })
  }

  async function fetchDataStoreIdentifiers() {
    return invoke('plugin:app|fetch_data_store_identifiers')
  }

  async function removeDataStore(uuid) {
    return invoke('plugin:app|remove_data_store', { uuid })
  }

  // The default window icon as an image resource (a plain resource where the
  // page API has no image namespace).
  async function defaultWindowIcon() {
    const rid = await invoke('plugin:app|default_window_icon')
    const image = namespaces.image
    return image && image.Image ? new image.Image(rid) : new Resource(rid)
  }

  // Calls `handler` when the system's back button is pressed (only systems
  // that have one send it).
  async function onBackButtonPress(handler) {
    return addPluginListener('app', 'back-button', handler)
  }

  namespaces.app = Object.freeze({
    BundleType,
    defaultWindowIcon,
    fetchDataStoreIdentifiers,
    getBundleType,
    getIdentifier,
    getName,
    getShellVersion,
    getVersion,
    hide,
    onBackButtonPress,
    removeDataStore,
    setDockVisibility,
    setTheme,
    show,
    supportsMultipleWindows
  })
