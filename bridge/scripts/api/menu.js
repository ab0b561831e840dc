  // ---- menu: menu bars, context menus and their items -----------------------

  // Icon names an IconMenuItem may show besides images.
  const NativeIcon = Object.freeze({
    Add: 'Add',
    Remove: 'Remove',
    Folder: 'Folder',
    Home: 'Home',
    Info: 'Info',
    Warning: 'Warning',
    Error: 'Error',
    Question: 'Question',
    Computer: 'Computer',
    Network: 'Network',
    User: 'User',
    Users: 'Users',
    Refresh: 'Refresh',
    Share: 'Share',
    Trash: 'Trash',
    TrashFull: 'TrashFull',
    GoBack: 'GoBack',
    GoForward: 'GoForward',
    Locked: 'Locked',
    Unlocked: 'Unlocked',
    EnterFullScreen: 'EnterFullScreen',
    ExitFullScreen: 'ExitFullScreen',
    Stop: 'Stop',
    Settings: 'Settings',
    Bookmarks: 'Bookmarks',
    Help: 'Help',
    Search: 'Search',
    Open: 'Open',
    Save: 'Save',
    Quit: 'Quit',
    Play: 'Play',
    Pause: 'Pause',
    Sound: 'Sound',
    Mute: 'Mute',
    Games: 'Games'
  })

  // The options of a new item as the core reads them: items become references
  // [rid, kind] or nested options, an action becomes a channel, icons become
  // image arguments. Channels made here are collected in `channels`.
  function menuOptions(options, channels) {
    if (options === null || options === undefined) {
      return null
    }
    const out = { ...options }
    delete out.action
    delete out.nativeIcon
    if (Array.isArray(options.items)) {
      out.items = options.items.map((item) => menuItemArgument(item, channels))
    }
    if ('icon' in options) {
      out.icon = transformImage(options.icon)
    }
    if (options.nativeIcon !== undefined && options.nativeIcon !== null) {
      out.icon = options.nativeIcon
    }
    const about = options.item && typeof options.item === 'object' ? options.item.About : undefined
    if (about && typeof about === 'object' && 'icon' in about) {
      out.item = { About: { ...about, icon: transformImage(about.icon) } }
    }
    return out
  }

  function menuItemArgument(item, channels) {
    if (item instanceof MenuItemBase) {
      return [item.rid, item.kind]
    }
    if (Array.isArray(item)) {
      return item
    }
    const options = menuOptions(item, channels)
    if (typeof item.action === 'function') {
      const handler = new Channel(item.action)
      channels.push(handler)
      options.handler = handler
    }
    return options
  }

  // Creates an item of `kind` in the core; answers [rid, id].
  async function newMenu(kind, options) {
    const channels = []
    let handler = null
    if (options && typeof options.action === 'function') {
      handler = new Channel(options.action)
      channels.push(handler)
    }
    try {
      return await invoke('plugin:menu|new', {
        kind,
        options: menuOptions(options, channels),
        handler
      })
    } catch (reason) {
      // Nothing will ever be sent to channels of an item that was not made.
      for (const channel of channels) {
        channel.cleanupCallback()
      }
      throw reason
    }
  }

  // A window argument: a label, or anything with a `label`.
  function menuWindowLabel(window) {
    if (window === null || window === undefined) {
      return null
    }
    return typeof window === 'string' ? window : window.label
  }

  // A position argument {Logical: {x, y}} or {Physical: {x, y}} from a
  // position object (with `type` 'Logical' or 'Physical', or wrapped in a
  // `position` member) or a plain {x, y} in logical pixels.
  function menuPosition(at) {
    if (at === null || at === undefined) {
      return null
    }
    if ('Logical' in at || 'Physical' in at) {
      return at
    }
    const position = at.position && typeof at.position === 'object' ? at.position : at
    const unit = position.type === 'Physical' ? 'Physical' : 'Logical'
    return { [unit]: { x: position.x, y: position.y } }
  }

  class MenuItemBase extends Resource {
    #id
    #kind

    get id() {
      return this.#id
    }

    get kind() {
      return this.#kind
    }

    constructor(rid, id, kind) {
      super(rid)
      this.#id = id
      this.#kind = kind
    }
  }

  function menuCall(item, command, args = {}) {
    return invoke(`plugin:menu|${command}`, { rid: item.rid, kind: item.kind, ...args })
  }

  // Items with a label.
  class MenuLabelledItem extends MenuItemBase {
    async text() {
      return menuCall(this, 'text')
    }

    async setText(text) {
      return menuCall(this, 'set_text', { text })
    }
  }

  // Items that can be enabled and disabled.
  class MenuSwitchableItem extends MenuLabelledItem {
    async isEnabled() {
      return menuCall(this, 'is_enabled')
    }

    async setEnabled(enabled) {
      return menuCall(this, 'set_enabled', { enabled })
    }
  }

  // Items with a keyboard shortcut.
  class MenuShortcutItem extends MenuSwitchableItem {
    async setAccelerator(accelerator) {
      return menuCall(this, 'set_accelerator', { accelerator: accelerator ?? null })
    }
  }

  class MenuItem extends MenuShortcutItem {
    constructor(rid, id) {
      super(rid, id, 'MenuItem')
    }

    static async new(options) {
      return newMenu('MenuItem', options).then(([rid, id]) => new MenuItem(rid, id))
    }
  }

  class CheckMenuItem extends MenuShortcutItem {
    constructor(rid, id) {
      super(rid, id, 'Check')
    }

    static async new(options) {
      return newMenu('Check', options).then(([rid, id]) => new CheckMenuItem(rid, id))
    }

    async isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid })
    }

    async setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked })
    }
  }

  class IconMenuItem extends MenuShortcutItem {
    constructor(rid, id) {
      super(rid, id, 'Icon')
    }

    static async new(options) {
      return newMenu('Icon', options).then(([rid, id]) => new IconMenuItem(rid, id))
    }

    async setIcon(icon) {
      return menuCall(this, 'set_icon', { icon: transformImage(icon) })
    }

    async setNativeIcon(icon) {
      return menuCall(this, 'set_icon', { icon: icon ?? null })
    }
  }

  class PredefinedMenuItem extends MenuLabelledItem {
    constructor(rid, id) {
      super(rid, id, 'Predefined')
    }

    static async new(options) {
      return newMenu('Predefined', options).then(([rid, id]) => new PredefinedMenuItem(rid, id))
    }
  }

  // What menus and submenus share: their items, and showing them.
  const menuContainerMethods = {
    async append(items) {
      return menuCall(this, 'append', { items: menuItemList(items) })
    },
    async prepend(items) {
      return menuCall(this, 'prepend', { items: menuItemList(items) })
    },
    async insert(items, position) {
      return menuCall(this, 'insert', { items: menuItemList(items), position })
    },
    async remove(item) {
      return menuCall(this, 'remove', { item: [item.rid, item.kind] })
    },
    async removeAt(position) {
      return menuCall(this, 'remove_at', { position }).then((item) => (item ? itemFromKind(item) : null))
    },
    async items() {
      return menuCall(this, 'items').then((items) => items.map(itemFromKind))
    },
    async get(id) {
      return menuCall(this, 'get', { id }).then((item) => (item ? itemFromKind(item) : null))
    },
    // At `at` (logical or physical, from the web view's top-left corner) or
    // at the mouse cursor, over `window` (a label or window object) or the
    // calling window.
    async popup(at, window) {
      return menuCall(this, 'popup', { window: menuWindowLabel(window), at: menuPosition(at) })
    }
  }

  // Items given to append, prepend and insert: one or an array, each an item
  // object or the options of a new one. Channels of new items are not
  // cleaned up here: the core ends them when it lets go of the items.
  function menuItemList(items) {
    const list = Array.isArray(items) ? items : [items]
    return list.map((item) => menuItemArgument(item, []))
  }

  class Submenu extends MenuSwitchableItem {
    constructor(rid, id) {
      super(rid, id, 'Submenu')
    }

    static async new(options) {
      return newMenu('Submenu', options).then(([rid, id]) => new Submenu(rid, id))
    }

    async setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid })
    }

    async setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid })
    }
  }

  class Menu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Menu')
    }

    static async new(options) {
      return newMenu('Menu', options).then(([rid, id]) => new Menu(rid, id))
    }

    // The menus a Linux application usually has: File, Edit, View, Window, Help.
    static async default() {
      return invoke('plugin:menu|create_default').then(([rid, id]) => new Menu(rid, id))
    }

    // Shown on every window without a menu bar of its own; answers the
    // previous application menu, if any.
    async setAsAppMenu() {
      return invoke('plugin:menu|set_as_app_menu', { rid: this.rid }).then((menu) =>
        menu ? new Menu(menu[0], menu[1]) : null
      )
    }

    // The menu bar of `window` (a label or window object; the calling window
    // by default); answers the menu bar it had, if any.
    async setAsWindowMenu(window) {
      return invoke('plugin:menu|set_as_window_menu', {
        rid: this.rid,
        window: menuWindowLabel(window)
      }).then((menu) => (menu ? new Menu(menu[0], menu[1]) : null))
    }
  }

  for (const container of [Menu, Submenu]) {
    for (const [name, method] of Object.entries(menuContainerMethods)) {
      Object.defineProperty(container.prototype, name, {
        value: method,
        writable: true,
        configurable: true,
        enumerable: false
      })
    }
  }

  // The object for an answer [rid, id, kind].
  function itemFromKind([rid, id, kind]) {
    switch (kind) {
      case 'Submenu':
        return new Submenu(rid, id)
      case 'Predefined':
        return new PredefinedMenuItem(rid, id)
      case 'Check':
        return new CheckMenuItem(rid, id)
      case 'Icon':
        return new IconMenuItem(rid, id)
      case 'Menu':
        return new Menu(rid, id)
      default:
        return new MenuItem(rid, id)
    }
  }

  namespaces.menu = Object.freeze({
    Menu,
    MenuItem,
    CheckMenuItem,
    IconMenuItem,
    PredefinedMenuItem,
    Submenu,
    NativeIcon,
    itemFromKind
  })
