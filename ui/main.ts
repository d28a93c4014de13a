import { createApp } from 'vue'
import App from './shell/App.vue'
import './shell/style.css'

createApp(App).mount('#app')
